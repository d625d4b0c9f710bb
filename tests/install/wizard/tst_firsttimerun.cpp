/*
 * Walks the first-run wizard through its four pages as a user would, with a simulated phone or
 * without one. CWizardFixture builds the phone, the client, the installer and the wizard in the
 * order in which they need each other, and takes them down in reverse. The tests move between the
 * pages by code and check the buttons, the labels and the file on the simulated phone. Entering
 * the installation page installs within goToNextPage(), which handles events meanwhile, so timers
 * set beforehand can act in the middle of it.
 */
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "install/cdiagnovasisinstaller.h"
#include "install/wizard/cdeviceselectionpage.h"
#include "install/wizard/cfirsttimerundialog.h"
#include "install/wizard/cinstallationpage.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/ui/cdialoganswerer.h"
#include "twin/controls/ccomboboxbutton.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString installedPath = QStringLiteral("C:\\Data\\Installs\\Diagnova.sis");

/** The wizard on the substitute middleware with the real installer. */
class CWizardFixture
{
public:
    // The phone is plugged before the client opens.
    explicit CWizardFixture(bool plugPhone)
    {
        if (plugPhone)
            m_phones.plug(
                QStringLiteral("A1"),
                CSimulatedPhones::description(QStringLiteral("A1"), {QStringLiteral("usb, 1001")}));
        m_client.open();
        m_installer = std::make_unique<CDiagnovaSisInstaller>(m_client.connector());
        m_wizard =
            std::make_unique<CFirstTimeRunDialog>(m_client.connector(), m_installer.get(), nullptr);
        m_wizard->setFixedHeight(400);
        m_wizard->centerWindow();
        // Asked for last, when the wizard exists and can receive the notification about the phone.
        m_client.connector()->refresh();
    }
    // The wizard was given the installer and the connector as plain pointers, and the installer
    // the connector, so each user goes before what it uses. The client closes only when nobody
    // needs its connector any longer.
    ~CWizardFixture()
    {
        m_wizard.reset();
        m_installer.reset();
        m_client.close();
    }
    CFirstTimeRunDialog* wizard() const { return m_wizard.get(); }
    CInstallationPage* installationPage() const
    {
        // The cast is unchecked and relies on the page order, which pagesInOrderWithTheirTitles()
        // pins down by title.
        return static_cast<CInstallationPage*>(m_wizard->page(2));
    }
    bool packageOnPhone() const
    {
        return QFile::exists(m_phones.filePath(QStringLiteral("A1"), installedPath));
    }
    // Taking the file away makes a further transfer visible: if it exists again later, it was sent
    // again. Returns false if there was no file to remove.
    bool removePackage() const
    {
        return QFile::remove(m_phones.filePath(QStringLiteral("A1"), installedPath));
    }

private:
    // Declared first and so destroyed last, after the client that works with these phones.
    CSimulatedPhones m_phones;
    CSyncoraClient m_client;
    std::unique_ptr<CDiagnovaSisInstaller> m_installer;
    std::unique_ptr<CFirstTimeRunDialog> m_wizard;
};

} // namespace

/** The first-time-run wizard's pages and its quit question on the offscreen platform. */
class TestFirstTimeRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesInOrderWithTheirTitles()
    {
        CWizardFixture fixture(false);
        CFirstTimeRunDialog* wizard = fixture.wizard();
        QCOMPARE(wizard->pageCount(), 4);
        QCOMPARE(wizard->currentIndex(), 0);
        QCOMPARE(wizard->page(0)->title(), QStringLiteral("Welcome to Trovane Diagnova"));
        QCOMPARE(wizard->page(1)->title(), QStringLiteral("Select your mobile device"));
        QCOMPARE(wizard->page(2)->title(), QStringLiteral("Installation on mobile device"));
        QCOMPARE(wizard->page(3)->title(), QStringLiteral("Ready to use Trovane Diagnova"));
        const auto* welcome = qobject_cast<QLabel*>(wizard->page(0)->widget());
        QVERIFY(welcome->text().startsWith(QLatin1String("Trovane Diagnova collects information")));
        QVERIFY(welcome->text().endsWith(QLatin1String(
            "Trovane Diagnova needs to install the Diagnova application on your mobile device.")));
        wizard->show();
        QCOMPARE(wizard->stepLabel()->text(), QStringLiteral("Step 1 / 4"));
    }

    void nextWaitsForAPhone()
    {
        CWizardFixture fixture(false);
        CFirstTimeRunDialog* wizard = fixture.wizard();
        wizard->show();
        wizard->goToNextPage();
        QCOMPARE(wizard->currentIndex(), 1);
        // Nothing signals that the button stays disabled, and a polling check would pass at its
        // first look. The fixed wait gives a wrong notification time to arrive.
        QTest::qWait(300);
        QVERIFY(!wizard->nextButton()->isEnabled());
        const auto* combo = wizard->page(1)->widget()->findChild<CComboBoxButton*>();
        QVERIFY(combo);
        QCOMPARE(combo->text(), QStringLiteral("(Select device)"));
    }

    void installsOnceAndAgainOnlyOnReinstall()
    {
        CWizardFixture fixture(true);
        CFirstTimeRunDialog* wizard = fixture.wizard();
        wizard->show();
        wizard->goToNextPage();
        // The only phone is selected by the connector; Next follows its notification.
        QTRY_VERIFY_WITH_TIMEOUT(wizard->nextButton()->isEnabled(), 10000);
        // Entering page 2 starts the installation without a further click.
        wizard->goToNextPage();
        QCOMPARE(wizard->currentIndex(), 2);
        CInstallationPage* page = fixture.installationPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->isInstalled(), 10000);
        QVERIFY(fixture.packageOnPhone());
        QVERIFY(wizard->nextButton()->isEnabled());
        QVERIFY(page->reinstallButton()->isVisible());
        QCOMPARE(page->progressBar()->value(), page->progressBar()->maximum());
        QVERIFY(page->statusLabel()->text().startsWith(
            QLatin1String("Installation package successfully transferred to the device.")));

        // Back and forward again: nothing is sent a second time.
        QVERIFY(fixture.removePackage());
        // Leaving the page and coming back must not count as a new request. Since the file was
        // removed, a second transfer would put it back and fail the check below.
        wizard->goToPrevPage();
        wizard->goToNextPage();
        QTest::qWait(300);
        QVERIFY(!fixture.packageOnPhone());
        // Only this button sends the package again, even though the page already counts as
        // installed.
        page->reinstallButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.packageOnPhone(), 10000);

        wizard->goToNextPage();
        QCOMPARE(wizard->stepLabel()->text(), QStringLiteral("Step 4 / 4"));
        // On the last page OK takes the place of Next.
        QVERIFY(wizard->okButton()->isVisible());
        QVERIFY(!wizard->nextButton()->isVisible());
    }

    void closingDuringTheInstallationDoesNothing()
    {
        CWizardFixture fixture(true);
        CFirstTimeRunDialog* wizard = fixture.wizard();
        CDialogAnswerer answerer;
        // If the quit question did appear, it would be answered with yes and the wizard would
        // close. A visible wizard and an empty list of texts therefore show that it was not asked.
        answerer.push(true);
        wizard->show();
        wizard->goToNextPage();
        QTRY_VERIFY_WITH_TIMEOUT(wizard->nextButton()->isEnabled(), 10000);
        // Runs while install() keeps the events going.
        bool closedWhileInstalling = false;
        // Queued before goToNextPage(), so it fires as soon as the installation handles events.
        // canCloseNow() is read before close(), to record the state that the attempt meets.
        QTimer::singleShot(0, wizard, [&] {
            closedWhileInstalling = !wizard->canCloseNow();
            wizard->close();
        });
        wizard->goToNextPage();
        // Needs no waiting: if the installation did not run inside goToNextPage(), the timer would
        // not have fired yet and this would fail.
        QVERIFY(closedWhileInstalling);
        QVERIFY(wizard->isVisible());
        // Leaves time for a question that opens late.
        QTest::qWait(200);
        QVERIFY(answerer.texts().isEmpty());
    }

    void quitQuestionNoStaysYesEnds()
    {
        CWizardFixture fixture(false);
        CFirstTimeRunDialog* wizard = fixture.wizard();
        CDialogAnswerer answerer;
        // The answers are used in this order: No for the first close, Yes for the second.
        answerer.push(false);
        answerer.push(true);
        // exec() blocks until the wizard ends, so both attempts are set up beforehand. At 100 ms
        // the wizard moves to page 1 and is closed, which No prevents; at 600 ms it is closed
        // again and Yes ends it.
        QTimer::singleShot(100, wizard, [wizard] {
            wizard->goToNextPage();
            wizard->close();
        });
        QTimer::singleShot(600, wizard, [wizard] {
            // Still open on the same page after No.
            if (wizard->isVisible() && wizard->currentIndex() == 1)
                wizard->close();
        });
        QVERIFY(!wizard->exec());
        // Had No ended the wizard, the second timer would have found it closed and only one
        // question would be counted.
        QCOMPARE(answerer.texts().size(), 2);
        QVERIFY(answerer.texts().first().startsWith(QLatin1String(
            "Are you sure you want to quit?<br /><br />To use Trovane Diagnova you must install")));
        QVERIFY(answerer.allTextsFit());
    }
};

QTEST_MAIN(TestFirstTimeRun)
#include "tst_firsttimerun.moc"
