/*
 * Turns the argument list into one action with its values, and builds the texts of --help and
 * --version. The constructor does all the parsing: it sets the first-time-run switch aside, feeds
 * the rest to a QCommandLineParser filled from optionRows and the window-system lists, copies the
 * values out and stores the first mistake it finds in m_error. action() then ranks those results.
 * The option table serves the parser and the help alike, so a new row shows up in both, but its
 * value still has to be read in the constructor.
 */
#include "app/shell/ccommandline.h"

#include "app/shell/installeddefaults.h"
#include "base/core/appidentity.h"
#include "log/export/reportformats.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and returns the source text.
QString translate(const char* text)
{
    return QCoreApplication::translate("CCommandLine", text);
}

/** One option of the program: its names, the name of its value (null: none) and its help. */
struct OptionRow
{
    // The long name without its dashes; the constructor looks values up by the same text.
    const char* key;
    // One letter without its dash, or null when the option has only a long name.
    const char* shortName;
    const char* valueName;
    const char* description;
};

// The help lists the rows in this order. QT_TRANSLATE_NOOP only marks the texts for extraction;
// they are translated when an option or a help line is built, because this table is set up before
// a translator can be installed.
const OptionRow optionRows[] = {
    {"report", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "FILE"),
     QT_TRANSLATE_NOOP("CCommandLine",
                       "Gather the three logs as a refresh does and write the report the "
                       "window's export writes to FILE, without a window or display. FILE "
                       "is replaced only by a complete report, and only when it is a regular "
                       "file; - writes the report to standard output.")},
    {"device", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "SERIAL"),
     QT_TRANSLATE_NOOP("CCommandLine",
                       "With --report: the phone whose log to gather, by serial number. "
                       "Without it, the only connected phone.")},
    {"hide-personal", nullptr, nullptr,
     QT_TRANSLATE_NOOP("CCommandLine",
                       "With --report: hide the personal details (the user's name and home "
                       "folder, the machine's name, serial numbers and IMEIs, e-mail, MAC and "
                       "IP addresses) behind placeholders such as [user] and [serial 1], as "
                       "File > Hide personal details in reports does.")},
    {"format", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "FORMAT"),
     QT_TRANSLATE_NOOP("CCommandLine",
                       "With --report: the report's format, text (the default) for the "
                       "plain-text report that File > Export writes, or json for the same "
                       "logs as JSON for programs, which File > Export as JSON... writes.")},
    {"middleware", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "PHONES"),
     QT_TRANSLATE_NOOP("CCommandLine",
                       "Which phones to talk to: \"phones\" for real phones through the phone "
                       "library (package diagnova-phones), \"demo\" for the demo phones of "
                       "the substitute middleware. Without it, the setting \"middleware\" "
                       "chooses, else the phone library where it is installed.")},
    {"help", "h", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "Show this help and exit.")},
    {"version", "v", nullptr, QT_TRANSLATE_NOOP("CCommandLine", "Show the version and exit.")},
};

// A status and its meaning for the help's last section; the meaning is marked in the table and
// translated in helpText().
struct ExitRow
{
    int status;
    const char* meaning;
};

const ExitRow exitRows[] = {
    {ExitStatus::Ok,
     QT_TRANSLATE_NOOP("CCommandLine", "the report was written; the window was closed")},
    {ExitStatus::MiddlewareMissing,
     QT_TRANSLATE_NOOP("CCommandLine",
                       "Trovane Syncora (the connectivity middleware) is missing; a report "
                       "is written all the same, with the phone's log saying no phone is "
                       "connected")},
    {ExitStatus::WizardNotCompleted,
     QT_TRANSLATE_NOOP("CCommandLine", "the first-time-run wizard was not completed")},
    {ExitStatus::PhoneNotConnected,
     QT_TRANSLATE_NOOP("CCommandLine",
                       "--device names no connected phone, or several phones are connected "
                       "and none was named; the report is written without the phone's log")},
    {ExitStatus::FileNotWritten,
     QT_TRANSLATE_NOOP("CCommandLine",
                       "the report could not be written; nothing changed under FILE's name")},
    {ExitStatus::Usage,
     QT_TRANSLATE_NOOP("CCommandLine",
                       "the command line is wrong, such as an unknown option or report format")},
};

// The window system's own options, which the application object takes out of the arguments.
// Known here so that anything else can be refused before a display is needed.
const char* const windowSystemOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "qwindowicon",
                                                    "qwindowtitle",
                                                    "session",
                                                    "display",
                                                    "geometry",
                                                    "name",
                                                    "title",
                                                    "visual",
                                                    "style",
                                                    "stylesheet",
                                                    "qmljsdebugger"};
// These take no value, so an argument that follows one of them is parsed on its own.
const char* const windowSystemSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Setting a value name is what makes the parser expect a value: --report takes the next argument,
// --help does not.
QCommandLineOption optionOf(const OptionRow& row)
{
    QStringList names{QLatin1String(row.key)};
    if (row.shortName)
        names.prepend(QLatin1String(row.shortName));
    QCommandLineOption option(names, translate(row.description));
    if (row.valueName)
        option.setValueName(translate(row.valueName));
    return option;
}

// Builds the left column of the help, such as "-h, --help" or "--device SERIAL".
QString optionsColumn(const OptionRow& row)
{
    QString text;
    if (row.shortName)
        text = QLatin1Char('-') + QLatin1String(row.shortName) + QStringLiteral(", ");
    text += QStringLiteral("--") + QLatin1String(row.key);
    if (row.valueName)
        text += QLatin1Char(' ') + translate(row.valueName);
    return text;
}

/** \a text cut into lines of at most \a width characters at blanks, each after \a indent. */
QString wrapped(const QString& text, int indent, int width)
{
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 counts the blank before the word. With width 10, "the report was" keeps "the
        // report" together (3 + 1 + 6 = 10) and moves "was" down (10 + 1 + 3 = 14). A word longer
        // than the width is not cut; it gets a line to itself.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line + QLatin1Char('\n');
}

QString tableRow(const QString& left, const QString& right)
{
    // Descriptions start after 22 characters and have 57 left. "  --report FILE" is 15 long and
    // gets 7 blanks. "  --middleware PHONES" is 21 long, which would leave a single blank, so its
    // description starts on the next line. At least two blanks thus separate the columns.
    constexpr int column = 22;
    constexpr int width = 79 - column;
    QString text = QStringLiteral("  ") + left;
    if (text.size() >= column - 1)
        text += QLatin1Char('\n') + QString(column, QLatin1Char(' '));
    else
        text += QString(column - text.size(), QLatin1Char(' '));
    return text + wrapped(right, column, width);
}

/** The names of the report formats, quoted, for a message: "text" or "json". */
QString formatChoices()
{
    QStringList names = ReportFormats::names();
    for (QString& name : names)
        name = QLatin1Char('"') + name + QLatin1Char('"');
    // takeLast() needs a list that is not empty, so there must be at least one format. A single
    // name is returned alone; three would read "a", "b" or "c".
    const QString last = names.takeLast();
    if (names.isEmpty())
        return last;
    return QCoreApplication::translate("CCommandLine", "%1 or %2")
        .arg(names.join(QStringLiteral(", ")), last);
}

// Looser than the test for the switch itself: letter case is ignored, so a variant spelling is
// dropped from the arguments rather than reported as unknown.
bool isFirstTimeRunSpelling(const QString& argument)
{
    return argument.compare(QLatin1String(AppIdentity::firstTimeRunSwitch), Qt::CaseInsensitive) ==
           0;
}

} // namespace

CCommandLine::CCommandLine(const QStringList& arguments)
{
    // Only the exact spelling at index 1 counts, the same test isFirstTimeRun() makes on argv.
    m_firstTimeRunSwitch =
        arguments.size() > 1 && arguments.at(1) == QLatin1String(AppIdentity::firstTimeRunSwitch);

    QStringList rest;
    // The switch is not among the parser's options and would be refused as unknown, so it is left
    // out. Index 0 is the program's name and stays whatever it says.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (i == 0 || !isFirstTimeRunSpelling(arguments.at(i)))
            rest.append(arguments.at(i));
    if (rest.isEmpty())
        rest.append(QStringLiteral("diagnova"));

    QCommandLineParser parser;
    // "-platform offscreen" is one option, as the application object reads it, not eight.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow& row : optionRows)
        parser.addOption(optionOf(row));
    for (const char* name : windowSystemOptionsWithValue) {
        QCommandLineOption option{QLatin1String(name)};
        // The value name makes the parser take the next argument along; otherwise "offscreen" in
        // "-platform offscreen" would count as an unexpected argument.
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : windowSystemSwitches) {
        QCommandLineOption option{QLatin1String(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // parse() only reports failure, whereas process() would print a message and end the program
    // itself.
    const bool parsed = parser.parse(rest);

    // The results are read even after a failed parse, so --help beside an unknown option still
    // shows the help.
    m_help = parser.isSet(QStringLiteral("help"));
    m_version = parser.isSet(QStringLiteral("version"));
    m_report = parser.isSet(QStringLiteral("report"));
    m_hidePersonal = parser.isSet(QStringLiteral("hide-personal"));
    const bool device = parser.isSet(QStringLiteral("device"));
    // value() gives the last value when an option is repeated and an empty string when it is
    // absent. Repeats are therefore looked for with values() below.
    m_reportFile = parser.value(QStringLiteral("report"));
    m_deviceSerial = parser.value(QStringLiteral("device"));
    m_middleware = parser.value(QStringLiteral("middleware"));
    const bool format = parser.isSet(QStringLiteral("format"));
    const QString formatName = parser.value(QStringLiteral("format"));
    // m_format stays null both without --format and with an unknown name; the local flag tells the
    // two apart in the checks below.
    if (format)
        m_format = ReportFormats::find(formatName);
    bool knownMiddleware = true;
    InstalledDefaults::middlewareFrom(m_middleware, &knownMiddleware);

    // The first matching test supplies the message, so the order matters. A parse failure comes
    // first, since the values may then be incomplete. "--report a --report b" is refused for
    // naming two files before the file name is looked at, and "--device=" without --report is told
    // that it needs --report, not a serial number.
    if (!parsed)
        m_error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        m_error = tr("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    else if (parser.values(QStringLiteral("report")).size() > 1)
        m_error = tr("--report names more than one file.");
    else if (parser.values(QStringLiteral("device")).size() > 1)
        m_error = tr("--device names more than one phone.");
    else if (device && !m_report)
        m_error = tr("--device needs --report.");
    else if (m_hidePersonal && !m_report)
        m_error = tr("--hide-personal needs --report.");
    else if (m_report && m_reportFile.isEmpty())
        m_error = tr("--report needs a file name.");
    else if (device && m_deviceSerial.isEmpty())
        m_error = tr("--device needs a serial number.");
    else if (parser.values(QStringLiteral("middleware")).size() > 1)
        m_error = tr("--middleware is given more than once.");
    else if (!knownMiddleware ||
             (parser.isSet(QStringLiteral("middleware")) && m_middleware.isEmpty()))
        m_error = tr("--middleware takes \"phones\" or \"demo\", not '%1'.").arg(m_middleware);
    else if (parser.values(QStringLiteral("format")).size() > 1)
        m_error = tr("--format is given more than once.");
    else if (format && !m_report)
        m_error = tr("--format needs --report.");
    else if (format && !m_format)
        m_error = tr("--format takes %1, not '%2'.").arg(formatChoices(), formatName);
}

// Without --format the standard format applies. An unknown name also ends here, but by then the
// constructor has recorded an error.
const CReportFormat& CCommandLine::reportFormat() const
{
    return m_format ? *m_format : ReportFormats::standard();
}

// Help outranks the version, and both outrank an error: "--help --device X" shows the help
// although --device lacks --report. A report or the window is chosen only when m_error is empty.
CCommandLine::Action CCommandLine::action() const
{
    if (m_help)
        return Action::ShowHelp;
    if (m_version)
        return Action::ShowVersion;
    if (!m_error.isEmpty())
        return Action::Fail;
    return m_report ? Action::WriteReport : Action::RunWindow;
}

QString CCommandLine::helpText(const QString& program)
{
    // The indents are computed from the translated "Usage:" and the program's name so that the
    // lines stay aligned. With "diagnova" the second line starts after 6 + 1 = 7 blanks, under the
    // first program name, and the third after 6 + 8 + 2 = 16, under "--report".
    QString text = tr("Usage:") + QLatin1Char(' ') + program + QStringLiteral(" [") +
                   QLatin1String(AppIdentity::firstTimeRunSwitch) + QStringLiteral("]\n") +
                   QString(tr("Usage:").size() + 1, QLatin1Char(' ')) + program +
                   QStringLiteral(" --report ") + tr("FILE") + QStringLiteral(" [--device ") +
                   tr("SERIAL") + QStringLiteral("] [--hide-personal]\n") +
                   QString(tr("Usage:").size() + program.size() + 2, QLatin1Char(' ')) +
                   QStringLiteral("[--format ") + tr("FORMAT") + QStringLiteral("]\n\n");
    text += wrapped(APPLICATION_NAME + QLatin1Char(' ') +
                        tr("gathers the log of the PC, the log the phone application "
                           "wrote on the phone and the log of the phone software "
                           "updater, shows them in one window and exports them as a "
                           "plain-text report for support staff."),
                    0, 79);
    text += QLatin1Char('\n') + tr("Options:") + QLatin1Char('\n');
    for (const OptionRow& row : optionRows)
        text += tableRow(optionsColumn(row), translate(row.description));
    // The switch has no row in the option table because the parser never sees it, so its help line
    // is added by hand.
    text += tableRow(QLatin1String(AppIdentity::firstTimeRunSwitch),
                     tr("As the first argument: run the first-time-run wizard, which "
                        "installs the phone application, before the window opens."));
    text += QLatin1Char('\n') + tr("Exit status:") + QLatin1Char('\n');
    for (const ExitRow& row : exitRows)
        text += tableRow(QString::number(row.status), translate(row.meaning));
    return text;
}

QString CCommandLine::versionText()
{
    // DIAGNOVA_VERSION has to be a string literal at compile time, since QStringLiteral accepts
    // nothing else.
    return APPLICATION_NAME + QLatin1Char(' ') + QStringLiteral(DIAGNOVA_VERSION) +
           QLatin1Char('\n');
}
