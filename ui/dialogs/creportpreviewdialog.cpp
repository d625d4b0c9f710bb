/*
 * Shows a report in a read-only box and highlights the places where a placeholder stands. The
 * constructor fills the box first and marks afterwards, because a mark is a cursor into the box's
 * document, placed by its position in the report string. The highlights are extra selections laid
 * over the document, so the text itself is not altered.
 */
#include "ui/dialogs/creportpreviewdialog.h"

#include "base/core/appidentity.h"
#include "base/gui/appfonts.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QVBoxLayout>

CReportPreviewDialog::CReportPreviewDialog(const QString& report, const QStringList& placeholders,
                                           bool hidden, QWidget* parent)
    : CTwinDialog(APPLICATION_NAME, parent, true, ButtonOk | ButtonCancel, true, true)
    , m_note(new QLabel)
    , m_textBox(new QPlainTextEdit)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_note->setObjectName(QStringLiteral("dialogText"));
    m_note->setWordWrap(true);
    m_note->setText(hidden ? tr("This is the report as it would be exported now. Your personal "
                                "details are hidden: the marked places stand for them.")
                           : tr("This is the report as it would be exported now, with your "
                                "personal details. To hide them, choose <b>Hide personal "
                                "details in reports</b> in the File menu."));
    layout->addWidget(m_note);

    m_textBox->setObjectName(QStringLiteral("reportPreview"));
    m_textBox->setReadOnly(true);
    m_textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_textBox->setFrameShape(QFrame::Box);
    m_textBox->setFrameShadow(QFrame::Plain);
    m_textBox->setMinimumSize(300, 200);
    // The application's sheet writes white on every widget; a report reads black on white.
    m_textBox->setStyleSheet(QStringLiteral("*#reportPreview { color: black }"));
    // The report lines its values up in columns.
    QFont font(fixedPitchFontFamily(), 10);
    // If the family is missing, the hint steers the font matching towards another typewriter face.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_textBox->setFont(font);
    m_textBox->setPlainText(report);
    layout->addWidget(m_textBox, 1);
    setDialogWidget(body);

    if (QPushButton* exportButton = okButton()) {
        exportButton->setIcon(buttonIcon(QStringLiteral("icon_export")));
        exportButton->setToolTip(tr("Export"));
    }
    setCancelButtonToolTip(tr("Close"));

    markPlaceholders(report, placeholders);
    resize(760, 560);
}

QColor CReportPreviewDialog::markColour()
{
    return QColor(255, 214, 102);
}

void CReportPreviewDialog::markPlaceholders(const QString& report, const QStringList& placeholders)
{
    if (placeholders.isEmpty())
        return;
    // One pass over the text whatever the number of placeholders: each begins with '[' and is
    // short.
    const QSet<QString> wanted(placeholders.cbegin(), placeholders.cend());
    // A bracketed piece longer than the longest placeholder is turned down by its length, before a
    // string is built for the lookup.
    qsizetype longest = 0;
    for (const QString& placeholder : placeholders)
        longest = qMax(longest, placeholder.size());

    QTextCharFormat format;
    format.setBackground(markColour());
    QList<QTextEdit::ExtraSelection> selections;
    // Positions in the string serve as positions in the document, which holds while each line
    // break in the report is a single character.
    QTextCursor cursor(m_textBox->document());
    const QStringView text(report);
    // After a mismatch the search goes on at the next '[', not behind the ']'. In "[x [name]" the
    // try at 0 yields the whole text, and the try at 3 finds "[name]".
    for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at + 1)) {
        const qsizetype close = text.indexOf(u']', at + 1);
        // With no ']' behind this '[', there is none behind a later one either.
        if (close < 0)
            break;
        const qsizetype length = close - at + 1;
        if (length > longest || !wanted.contains(text.sliced(at, length).toString()))
            continue;
        cursor.setPosition(int(at));
        // The end is exclusive: brackets at 5 and 10 select 5 to 11, six characters.
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
        selections.append(QTextEdit::ExtraSelection{cursor, format});
        at = close;
    }
    m_marked = int(selections.size());
    m_textBox->setExtraSelections(selections);
}
