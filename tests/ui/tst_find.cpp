/*
 * Checks finding text in logs from the bottom up: the stepping rules, the text matcher, the item
 * and document views, and the find bar. CFindState keeps the text and the current entry, asks a
 * CFindable target for the next match in one direction, and goes round at the ends. The target
 * then marks the match or drops its mark. The rules are first tried on plain strings, then on real
 * views filled with small made-up logs. A view has entries to find only while its content is valid
 * and after updateView(), which the helper functions take care of.
 */
#include "base/gui/appstylesheet.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/logstatus.h"
#include "twin/controls/ctwintoolbox.h"
#include "twin/controls/ctwintoolboxheader.h"
#include "twin/style/ctwinstyle.h"
#include "ui/find/cfindbar.h"
#include "ui/views/cfindable.h"
#include "ui/views/cfindstate.h"
#include "ui/views/clogdocumentview.h"
#include "ui/views/clogitemview.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/ctextmatcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <memory>

namespace {

/** Entries that are plain texts; remembers what it was asked to show and to clear. */
class CTextEntries : public CFindable
{
public:
    explicit CTextEntries(QStringList entries)
        : m_entries(std::move(entries))
    {
    }

    qsizetype findEntryCount() const override { return m_entries.size(); }
    // The search includes the entry at \a from and stops at either end without going round, which
    // is left to CFindState. With alpha, beta, Alpine and gamma, "alp" from 1 gives 2 forwards and
    // 0 backwards. A start of -1 or past the last entry gives -1 at once, so an empty list needs
    // no special case.
    qsizetype findEntry(const QString& text, qsizetype from, bool forward) const override
    {
        for (qsizetype i = from; i >= 0 && i < m_entries.size(); i += forward ? 1 : -1)
            if (m_entries.at(i).contains(text, Qt::CaseInsensitive))
                return i;
        return -1;
    }
    void showFoundEntry(qsizetype index, const QString&) override { m_shown = index; }
    // -1 is also what CFindState::current() gives when nothing is found, so steps() can compare
    // both with the same number.
    void clearFoundEntry() override { m_shown = -1; }
    // A changed number tells the searcher that the index it remembers belongs to entries that are
    // gone.
    quint64 findGeneration() const override { return m_generation; }

    // Entries and generation have to change together. Without the new number an old index would
    // pass for a valid one.
    void replace(QStringList entries)
    {
        m_entries = std::move(entries);
        ++m_generation;
    }
    qsizetype shown() const { return m_shown; }

private:
    QStringList m_entries;
    // -2 means that the target was never asked to show or clear anything, which sets it apart from
    // the -1 of a cleared mark.
    qsizetype m_shown = -2;
    quint64 m_generation = 0;
};

/** A valid item content: section "Page <n>" holds the items named in \a pages[n]. Items are
 *  "<name>" with the value "value of <name>". */
std::unique_ptr<CLogContent> pagesContent(const QList<QStringList>& pages)
{
    // The flag chooses content made of items. The document view's test passes false and sets a
    // text instead.
    auto content = std::make_unique<CLogContent>(true, QStringLiteral("Mobile device log"));
    // Pages are numbered from 0 in the order of the lists. A section comes into being through its
    // first item, so an empty inner list adds nothing.
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (const QString& name : pages.at(p))
            content->addItem({QStringLiteral("Page %1").arg(p)},
                             new CLogItem(name, QStringLiteral("value of ") + name));
    // Invalid content would make the view show a status page without any entries.
    content->setValid(true);
    return content;
}

/** An item view of \a content, shown and built. */
std::unique_ptr<CLogItemView> shownView(CLogContent* content)
{
    auto view = std::make_unique<CLogItemView>(nullptr);
    // The view gets a plain pointer, so the caller has to keep the content alive for as long as
    // the view.
    view->setLogContent(content);
    // A fixed height of 400 makes sure that a page of some 60 rows has to scroll.
    view->resize(600, 400);
    view->show();
    view->updateView(true);
    return view;
}

/** Whether \a label shows inside its scroll area's viewport. */
bool showsInViewport(const CLogItemViewTable* table, int row)
{
    // The whole rectangle has to lie inside, so a row cut off at the edge does not count as
    // showing.
    return table->viewport()->rect().contains(table->rowNameRect(row));
}

} // namespace

/** Finding: the rules of the steps, the item view across its pages, the document view, the
 *  find bar. On the offscreen platform. */
class TestFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The application takes ownership of the style. Style and style sheet stay in force for
        // all tests, and the colours checked further down depend on them.
        QApplication::setStyle(new CTwinStyle);
        qApp->setStyleSheet(applicationStyleSheet());
    }

    void steps_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        // Each step: "t" a new text, "n" next, "p" previous; then the entry and the outcome.
        QTest::addColumn<QString>("steps");
        // Both lists hold one value for each letter of the steps, so "tnn" needs three of each.
        QTest::addColumn<QList<qsizetype>>("found");
        QTest::addColumn<QList<int>>("outcomes");

        // "alp" is in entries 0 and 2 and "gam" only in entry 3; the expected numbers below follow
        // from that.
        const QStringList abc = {QStringLiteral("alpha"), QStringLiteral("beta"),
                                 QStringLiteral("Alpine"), QStringLiteral("gamma")};
        QTest::newRow("first from the start, letter case aside")
            << abc << QStringLiteral("ALP") << QStringLiteral("t") << QList<qsizetype>{0}
            << QList<int>{CFindState::Found};
        // "t" finds 0. The first "n" looks from 1 and finds 2. The second looks from 3, reaches
        // the end and comes round to 0.
        QTest::newRow("next, then round to the start")
            << abc << QStringLiteral("alp") << QStringLiteral("tnn") << QList<qsizetype>{0, 2, 0}
            << QList<int>{CFindState::Found, CFindState::Found, CFindState::WrappedToStart};
        // Nothing lies before entry 0, so the first "p" goes on from the end and meets 2. The
        // second gets from there to 0 without going round.
        QTest::newRow("previous goes round to the end")
            << abc << QStringLiteral("alp") << QStringLiteral("tpp") << QList<qsizetype>{0, 2, 0}
            << QList<int>{CFindState::Found, CFindState::WrappedToEnd, CFindState::Found};
        // The same entry is found again, yet the outcome tells the user that the search went past
        // the end.
        QTest::newRow("one match: next comes round to it")
            << abc << QStringLiteral("gam") << QStringLiteral("tn") << QList<qsizetype>{3, 3}
            << QList<int>{CFindState::Found, CFindState::WrappedToStart};
        QTest::newRow("no match") << abc << QStringLiteral("delta") << QStringLiteral("tnp")
                                  << QList<qsizetype>{-1, -1, -1}
                                  << QList<int>{CFindState::NotFound, CFindState::NotFound,
                                                CFindState::NotFound};
        // An empty string is contained in every entry, so the missing text has to be caught before
        // the search, and nothing is marked.
        QTest::newRow("no text") << abc << QString() << QStringLiteral("tn")
                                 << QList<qsizetype>{-1, -1}
                                 << QList<int>{CFindState::NoText, CFindState::NoText};
        // With a text but no entries the outcome is NotFound, as for a text that is nowhere.
        QTest::newRow("nothing to search")
            << QStringList() << QStringLiteral("a") << QStringLiteral("tn")
            << QList<qsizetype>{-1, -1} << QList<int>{CFindState::NotFound, CFindState::NotFound};
    }

    void steps()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(QString, steps);
        QFETCH(QList<qsizetype>, found);
        QFETCH(QList<int>, outcomes);

        CTextEntries target(entries);
        CFindState state;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QChar step = steps.at(i);
            // A new text searches at once from the start, while next and previous go on from the
            // current entry.
            const CFindState::Outcome outcome = step == QLatin1Char('t')
                                                    ? state.setText(text, target)
                                                : step == QLatin1Char('n') ? state.next(target)
                                                                           : state.previous(target);
            QCOMPARE(int(outcome), outcomes.at(i));
            QCOMPARE(state.current(), found.at(i));
            // The view shows what was found and loses its mark when nothing is.
            QCOMPARE(target.shown(), found.at(i));
        }
    }

    void entriesMadeAnewStartAgain()
    {
        CTextEntries target({QStringLiteral("a1"), QStringLiteral("b"), QStringLiteral("a2")});
        CFindState state;
        // Finds "a1" at 0; the step below then goes on to "a2" at 2.
        state.setText(QStringLiteral("a"), target);
        QCOMPARE(state.next(target), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(2));
        // A rebuild: the entry found last is gone, the next step starts at the start.
        target.replace(
            {QStringLiteral("x"), QStringLiteral("a3"), QStringLiteral("y"), QStringLiteral("z")});
        // Going on from the old index 2 would look at "z", then come round and report
        // WrappedToStart. Found at 1 shows that the search began afresh.
        QCOMPARE(state.next(target), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(1));

        // Another view: going back starts at its end.
        CTextEntries other({QStringLiteral("a4"), QStringLiteral("a5"), QStringLiteral("b")});
        // reset() forgets the position but keeps the text "a". Going back then begins at the last
        // entry: "b" at 2 does not match, "a5" at 1 does, and since no end was passed the outcome
        // is Found.
        state.reset();
        QCOMPARE(state.previous(other), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(1));
    }

    void matcherFindsAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("haystack");
        // The rows hold no expected result: Qt's own search supplies it in the test, so the
        // matcher is held to whatever Qt answers.
        const auto row = [](const char* name, const QString& text, const QString& haystack) {
            QTest::newRow(name) << text << haystack;
        };
        row("ASCII, other case", QStringLiteral("NEEDLE"), QStringLiteral("a needle here"));
        row("ASCII, absent", QStringLiteral("needle"), QStringLiteral("a neddle here"));
        row("at the very end", QStringLiteral("end"), QStringLiteral("the END"));
        row("longer than the text", QStringLiteral("longer"), QStringLiteral("long"));
        row("empty text", QString(), QStringLiteral("anything"));
        row("empty haystack", QStringLiteral("a"), QString());
        row("Latin-1 letters", QStringLiteral("ÄRGER"), QStringLiteral("kein ärger"));
        // Case folding here replaces one character by one. Sharp s does not turn into "ss", so
        // this is no match.
        row("sharp s stays", QStringLiteral("STRASSE"), QStringLiteral("straße"));
        // The small final sigma has to match the same capital as the ordinary small sigma.
        row("Greek sigmas", QStringLiteral("ΣΟΦΟΣ"), QStringLiteral("σοφος"));
        // U+212A folds to an ordinary "k", so even a plain ASCII text can match a character
        // outside Latin-1.
        row("Kelvin sign", QStringLiteral("k"), QString(QChar(0x212a)));
        // The micro sign U+00B5 folds to the Greek mu U+03BC: a Latin-1 text is found in a value
        // that is not Latin-1.
        row("micro sign", QString(QChar(0xb5)), QString(QChar(0x3bc)));
        // U+10428 takes two UTF-16 units. The search has to get past both to reach the "X" behind
        // them.
        row("pair in the haystack", QStringLiteral("x"),
            QStringLiteral("a") + QString::fromUcs4(U"\U00010428") + QStringLiteral("X"));
        // U+10400 and U+10428 are the capital and small form of one letter. They match only if
        // each pair is folded as a whole, not unit by unit.
        row("pair in the text", QString::fromUcs4(U"\U00010400"),
            QStringLiteral("b") + QString::fromUcs4(U"\U00010428"));
        // The haystack has four units and the text three, so the last possible start is 1. The
        // pair fills units 2 and 3, behind that start.
        row("pair after the last start", QStringLiteral("abc"),
            QStringLiteral("xx") + QString::fromUcs4(U"\U00010428"));
        // The match begins at 2. After the failed tries at 0 and 1 the search may move on by one
        // place only, or it would jump over the match.
        row("repeated beginning", QStringLiteral("aab"), QStringLiteral("aaaab"));
    }

    void matcherFindsAsQtDoes()
    {
        QFETCH(QString, text);
        QFETCH(QString, haystack);
        const CTextMatcher matcher(text);
        const bool expected = haystack.contains(text, Qt::CaseInsensitive);
        QCOMPARE(matcher.foundIn(QStringView(haystack)), expected);
        // Values that fit Latin-1 are kept so; the answer is the same.
        const QByteArray latin1 = haystack.toLatin1();
        // Converting to Latin-1 loses characters outside it. Only a value that survives the way
        // there and back is also tried in its Latin-1 form.
        if (QString::fromLatin1(latin1) == haystack)
            QCOMPARE(matcher.foundIn(QLatin1StringView(latin1)), expected);
    }

    void itemViewFindsAcrossPages()
    {
        QStringList long_;
        for (int i = 0; i < 60; ++i)
            long_ << QStringLiteral("Row %1").arg(i);
        long_ << QStringLiteral("Needle");
        // Entries are numbered through all pages: 0 and 1 on the first, 2 on the second, and 3 to
        // 63 on the third. Row r of the third page is therefore entry 3 + r.
        auto content = pagesContent({{QStringLiteral("Maker"), QStringLiteral("Model")},
                                     {QStringLiteral("Bluetooth")},
                                     long_});
        auto view = shownView(content.get());
        QCOMPARE(view->toolBox()->currentIndex(), 0);
        // The page titles are not counted: 2 + 1 + 61 gives 64.
        QCOMPARE(view->findEntryCount(), qsizetype(2 + 1 + 61));

        // Found on the third page, the last of 61 rows: the page opens, the row is marked and
        // scrolled into view.
        CFindState state;
        QCOMPARE(state.setText(QStringLiteral("needle"), *view), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(3 + 60));
        QCOMPARE(view->toolBox()->currentIndex(), 2);
        CLogItemViewTable* table = view->table();
        QCOMPARE(table->page(), 2);
        // The view and its table each keep the mark, the view together with its page, and both
        // have to agree.
        QCOMPARE(view->markedPage(), 2);
        QCOMPARE(view->markedRow(), 60);
        QCOMPARE(table->markedRow(), 60);
        // The row may come into view only after the layout has settled, so the check is repeated
        // while the event loop runs.
        QTRY_VERIFY(showsInViewport(table, 60));
        QVERIFY(table->verticalScrollBar()->value() > 0);
        QTRY_VERIFY(table->markRect().isValid());
        QCOMPARE(table->markRect().top(), table->rowNameRect(60).top());

        // Values count as well as names: "value of Model" on the first page.
        QCOMPARE(state.setText(QStringLiteral("OF MODEL"), *view), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(1));
        QCOMPARE(view->toolBox()->currentIndex(), 0);
        QCOMPARE(view->markedPage(), 0);
        QCOMPARE(table->page(), 0);

        // "Blue" once, on the second page: next comes round to it from the start.
        QCOMPARE(state.setText(QStringLiteral("blue"), *view), CFindState::Found);
        QCOMPARE(view->toolBox()->currentIndex(), 1);
        // On a single match both directions come back to entry 2, but each reports the end it
        // passed.
        QCOMPARE(state.next(*view), CFindState::WrappedToStart);
        QCOMPARE(state.current(), qsizetype(2));
        QCOMPARE(state.previous(*view), CFindState::WrappedToEnd);
        QCOMPARE(state.current(), qsizetype(2));

        // "Row 5" is in "Row 5" and "Row 50".."Row 59": previous from the first goes to the
        // last of them, across the end.
        QCOMPARE(state.setText(QStringLiteral("row 5"), *view), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(3 + 5));
        QCOMPARE(state.previous(*view), CFindState::WrappedToEnd);
        QCOMPARE(state.current(), qsizetype(3 + 59));
        QCOMPARE(state.next(*view), CFindState::WrappedToStart);
        QCOMPARE(state.current(), qsizetype(3 + 5));
        // "Row 6" to "Row 49" do not contain "row 5", so the step goes from entry 8 straight to
        // 53.
        QCOMPARE(state.next(*view), CFindState::Found);
        QCOMPARE(state.current(), qsizetype(3 + 50));

        // Nowhere: the mark goes.
        QCOMPARE(state.setText(QStringLiteral("nowhere"), *view), CFindState::NotFound);
        // -1 stands for no marked page. The mark of the earlier match has to go, or it would look
        // like a match for the new text.
        QCOMPARE(view->markedPage(), -1);
        QVERIFY(!view->table()->markRect().isValid());
    }

    void sectionsAreRowsToo()
    {
        CLogContent content(true, QStringLiteral("PC log"));
        // The first name of the path is the page, and the second is a section within it that gets
        // a row of its own above its items.
        content.addItem({QStringLiteral("Top"), QStringLiteral("Shell folders")},
                        new CLogItem(QStringLiteral("AppData"), QStringLiteral("/home/x")));
        content.setValid(true);
        auto view = shownView(&content);
        CFindState state;
        QCOMPARE(state.setText(QStringLiteral("shell"), *view), CFindState::Found);
        CLogItemViewTable* table = view->table();
        // There is just one page and it begins at entry 0, so the entry number serves directly as
        // the table row.
        QVERIFY(table->isSectionRow(int(state.current())));
        QCOMPARE(table->rowName(int(state.current())), QStringLiteral("Shell folders"));
    }

    void markedRowStandsOnItsBand_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("other");
        QTest::newRow("second of two") << 2 << 1 << 0;
        // The mark's place depends on all the rows above it. An error of one pixel per row would
        // put it 140 pixels off here, which two rows would hardly show.
        QTest::newRow("far down a long page") << 150 << 140 << 139;
    }

    void markedRowStandsOnItsBand()
    {
        QFETCH(int, rows);
        QFETCH(int, marked);
        QFETCH(int, other);
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names << QStringLiteral("Item %1").arg(i);
        auto content = pagesContent({names});
        auto view = shownView(content.get());
        // Tall enough for the page to show without scrolling, so the marked row is sure to be in
        // the grabbed picture.
        view->resize(600, 5000);
        // The layouts give the page its new height, and the page drops its scroll bar.
        QCoreApplication::processEvents();
        CFindState state;
        // The number is chosen so that the first match is the wanted row: among 150 items "item
        // 140" is in one name only, and among two "item 1" is in the second.
        state.setText(QStringLiteral("item %1").arg(marked), *view);
        CLogItemViewTable* table = view->table();
        QCOMPARE(table->markedRow(), marked);
        QTRY_VERIFY(table->markRect().isValid());
        const QImage shot = table->grab().toImage();
        const QRect nameRect = table->rowNameRect(marked);
        const QRect otherRect = table->rowNameRect(other);
        QCOMPARE(table->markRect().top(), nameRect.top());
        // The band runs through the name column (white elsewhere) and the grey value column.
        const QRgb mark = qRgb(166, 202, 240);
        // The probes lie near the right edge of each column, where the short texts leave the
        // background bare.
        QCOMPARE(shot.pixel(nameRect.right() - 2, nameRect.center().y()), mark);
        QCOMPARE(shot.pixel(shot.width() - 10, nameRect.center().y()), mark);
        // The row next to the mark keeps the plain column colours, so the band is no wider than
        // its own row.
        QCOMPARE(shot.pixel(otherRect.right() - 2, otherRect.center().y()), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(shot.width() - 10, otherRect.center().y()), qRgb(200, 200, 200));

        // A click on the other row's value moves the mark there.
        QCOMPARE(table->rowAt(otherRect.center()), other);
        // The click lands 20 pixels from the right edge, in the value column, which shows that the
        // whole row takes clicks and not just its name.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(table->width() - 20, otherRect.center().y()));
        QCOMPARE(view->markedRow(), other);
        QCOMPARE(table->markRect().top(), otherRect.top());
    }

    void statusPageHasNothingToFind()
    {
        auto content = pagesContent({{QStringLiteral("Maker")}});
        auto view = shownView(content.get());
        // The view was built while the content was valid. The item is still in the content
        // afterwards, but once updateView() has run the status page offers nothing to search.
        content->setValid(false);
        content->setStatus(RetrievalAborted);
        view->updateView(false);
        QCOMPARE(view->findEntryCount(), qsizetype(0));
        CFindState state;
        QCOMPARE(state.setText(QStringLiteral("maker"), *view), CFindState::NotFound);
    }

    void documentViewFindsInItsText()
    {
        CLogContent content(false, QStringLiteral("Updex log"));
        // The content receives a string made with new and keeps it. "flash" is in it twice, in
        // different letter case, so the selected text tells which of the two was found.
        content.setDocument(new QString(QStringLiteral("first line\nflash started\nsecond FLASH "
                                                       "done\nend")));
        content.setValid(true);
        CLogDocumentView view(nullptr);
        view.setLogContent(&content);
        view.resize(600, 400);
        view.show();
        view.updateView(true);

        CFindState state;
        QCOMPARE(state.setText(QStringLiteral("flash"), view), CFindState::Found);
        QCOMPARE(view.textEdit()->textCursor().selectedText(), QStringLiteral("flash"));
        const qsizetype first = state.current();
        // In a document an entry is a place in the text and not a line: "first line" and its line
        // break take up 0 to 10, so the match begins at 11. The second one begins at 11 + 14 + 7 =
        // 32.
        QCOMPARE(first, qsizetype(11));
        QCOMPARE(state.next(view), CFindState::Found);
        QCOMPARE(view.textEdit()->textCursor().selectedText(), QStringLiteral("FLASH"));
        QCOMPARE(state.next(view), CFindState::WrappedToStart);
        QCOMPARE(state.current(), first);
        QCOMPARE(state.previous(view), CFindState::WrappedToEnd);
        QCOMPARE(view.textEdit()->textCursor().selectedText(), QStringLiteral("FLASH"));
        QCOMPARE(state.previous(view), CFindState::Found);
        QCOMPARE(state.current(), first);

        QCOMPARE(state.setText(QStringLiteral("nowhere"), view), CFindState::NotFound);
        // The selection is this view's mark, so a failed search has to remove it.
        QVERIFY(!view.textEdit()->textCursor().hasSelection());
    }

    void findBarSaysWhatItFound()
    {
        auto content = pagesContent({{QStringLiteral("Maker")}, {QStringLiteral("Charger")}});
        auto view = shownView(content.get());
        CFindBar bar(nullptr);
        // The bar only points to the view. Declared after it, the bar is destroyed first.
        bar.setTarget(view.get());
        bar.resize(700, 40);
        bar.openBar();
        QVERIFY(bar.isVisible());

        // The bar searches as the text changes, so the page opens and the row is marked without
        // Return being pressed.
        QTest::keyClicks(bar.field(), QStringLiteral("charger"));
        QCOMPARE(view->toolBox()->currentIndex(), 1);
        QCOMPARE(view->markedRow(), 0);
        // A plain match gives no message. The label speaks only when the search went round or
        // failed.
        QCOMPARE(bar.statusLabel()->text(), QString());

        // Return goes on (round to the start), Shift+Return back (round to the end).
        QTest::keyClick(bar.field(), Qt::Key_Return);
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("Continued from the start"));
        QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("Continued from the end"));
        // The button takes the same step as Return. "charger" is in one entry only, so each step
        // goes round and gives a message.
        bar.nextButton()->click();
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("Continued from the start"));

        // The letters are added to the field, so the text is now "chargerzz".
        QTest::keyClicks(bar.field(), QStringLiteral("zz"));
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("No match"));
        QVERIFY(bar.field()->property("notFound").toBool());
        QCOMPARE(view->markedPage(), -1);
        // Two deletions bring "charger" back. It is searched again at once, which clears both the
        // message and the property that marks a failed search.
        QTest::keyClick(bar.field(), Qt::Key_Backspace);
        QTest::keyClick(bar.field(), Qt::Key_Backspace);
        QCOMPARE(bar.statusLabel()->text(), QString());
        QVERIFY(!bar.field()->property("notFound").toBool());
        QCOMPARE(view->toolBox()->currentIndex(), 1);

        // Another view: nothing found there yet, the text stays.
        auto other = pagesContent({{QStringLiteral("Charger")}});
        auto otherView = shownView(other.get());
        // Changing the target does not search by itself: the position is forgotten, and the kept
        // text is used at the next step.
        bar.setTarget(otherView.get());
        QCOMPARE(bar.statusLabel()->text(), QString());
        QCOMPARE(bar.state().current(), qsizetype(-1));
        bar.findNext();
        QCOMPARE(otherView->markedRow(), 0);

        QTest::keyClick(bar.field(), Qt::Key_Escape);
        QVERIFY(bar.isHidden());
    }

    void findBarLooks()
    {
        auto content = pagesContent({{QStringLiteral("Maker")}});
        auto view = shownView(content.get());
        QWidget strip;
        strip.setAutoFillBackground(true);
        QPalette palette = strip.palette();
        // A dark ground with a grey value of 49, far below the 200 asked for further down, so it
        // cannot be counted as light text.
        palette.setColor(QPalette::Window, QColor(50, 50, 45));
        strip.setPalette(palette);
        strip.resize(700, 46);
        // The strip is the parent and deletes the bar. Grabbing the strip gives a picture of the
        // bar on its real background.
        auto* bar = new CFindBar(&strip);
        bar->setGeometry(strip.rect());
        bar->setTarget(view.get());
        strip.show();
        bar->openBar();
        QTest::keyClicks(bar->field(), QStringLiteral("nowhere"));
        const QImage shot = strip.grab().toImage();
        // The field turns pink while its text is nowhere; the message stands in light text.
        const QRect field = bar->field()->geometry();
        // Probed 4 pixels inside the right edge at half height, where the short text does not
        // reach.
        QCOMPARE(shot.pixel(field.right() - 4, field.center().y()), qRgb(255, 204, 204));
        const QRect status = bar->statusLabel()->geometry();
        int light = 0;
        for (int x = status.left(); x <= status.right(); ++x)
            for (int y = status.top(); y <= status.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) > 200)
                    ++light;
        // A few light pixels could come from an edge, so more than ten are asked for as a sign of
        // readable text.
        QVERIFY(light > 10);
        // Everything fits in the strip, side by side.
        QVERIFY(bar->previousButton()->geometry().left() > field.right());
        QVERIFY(bar->closeButton()->geometry().right() <= strip.width());
        QVERIFY(bar->closeButton()->geometry().bottom() <= strip.height());
    }

    void findBarKeepsItsButtonsApartWhenNarrow()
    {
        // The strip of the smallest main window, with the longest message.
        auto content = pagesContent({{QStringLiteral("Maker")}});
        auto view = shownView(content.get());
        CFindBar bar(nullptr);
        bar.setTarget(view.get());
        // At this width the field, three buttons and the message compete for room, and none may be
        // pushed over another.
        bar.resize(330, 46);
        bar.openBar();
        QTest::keyClicks(bar.field(), QStringLiteral("maker"));
        // There is one match only, so the next step comes round to it and brings up the long
        // message.
        bar.findNext();
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("Continued from the start"));
        // The new message changes the label's wish for space. The layout is brought up to date
        // here, before any geometry is read.
        QApplication::processEvents();
        const QList<QWidget*> order = {bar.field(), bar.previousButton(), bar.nextButton(),
                                       bar.statusLabel(), bar.closeButton()};
        // right() is the last column inside a rectangle, so a greater left() means that neighbours
        // share no pixel, though they may touch. A failure prints the index of the right-hand one
        // of the pair.
        for (qsizetype i = 1; i < order.size(); ++i)
            QVERIFY2(order.at(i)->geometry().left() > order.at(i - 1)->geometry().right(),
                     qPrintable(QString::number(i)));
        // The last usable column is width() - 1, here 329, so the close button must not be cut
        // off.
        QVERIFY(bar.closeButton()->geometry().right() < bar.width());
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
