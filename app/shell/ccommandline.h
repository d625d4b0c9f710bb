#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

/** The program's exit statuses, the same in the window and in the report command. */
namespace ExitStatus {
/** The report was written; the window closed normally. */
inline constexpr int Ok = 0;
/** The connectivity middleware is missing (the report is written all the same). */
inline constexpr int MiddlewareMissing = 1;
/** The first-time-run wizard was not completed. */
inline constexpr int WizardNotCompleted = 2;
/** The phone to report on is not connected, or several are and none was named (the report is
 *  written without the phone's log). */
inline constexpr int PhoneNotConnected = 3;
/** The report file could not be written; nothing changed under its name. */
inline constexpr int FileNotWritten = 4;
/** The command line is wrong. */
inline constexpr int Usage = 64;
} // namespace ExitStatus

/** What the command line asks for: the window (with or without the first-time-run switch), the
 *  report written to a file without a window, the help or the version. Parsing needs no
 *  application object, so the caller can decide which one to create. An option is one row of
 *  the option table in the .cpp (its names, its value's name and its help text, which the
 *  parser and --help both take) and a getter here. */
class CCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CCommandLine)

public:
    enum class Action
    {
        RunWindow,
        WriteReport,
        ShowHelp,
        ShowVersion,
        Fail
    };

    /** Parses \a arguments, the program's name first. "-firsttimerun" in any letter case is
     *  never an error: exactly as the first argument it is the switch that isFirstTimeRun()
     *  reads from the process's arguments, anywhere else it is ignored. */
    explicit CCommandLine(const QStringList& arguments);

    Action action() const;
    /** Whether the arguments ask for anything but the window (the help, the version, the
     *  report or a message about wrong arguments), which needs no window system. The window
     *  system's own options ("-platform offscreen") are known and left to the application
     *  object. */
    bool runsWithoutWindow() const { return action() != Action::RunWindow; }

    /** The file named by --report. */
    QString reportFile() const { return m_reportFile; }
    /** The serial number named by --device; empty when none was. */
    QString deviceSerial() const { return m_deviceSerial; }
    /** The phones --middleware names ("phones" or "demo"); empty when it is not given. */
    QString middleware() const { return m_middleware; }
    /** Whether --hide-personal asks the report to hide personal details. */
    bool hidesPersonalDetails() const { return m_hidePersonal; }
    /** Whether the first argument is the first-time-run switch. */
    bool hasFirstTimeRunSwitch() const { return m_firstTimeRunSwitch; }

    /** Why the arguments are wrong, one line without the program's name (action() is Fail). */
    QString errorText() const { return m_error; }

    /** The text of --help: usage, options and exit statuses, with \a program as the command. */
    static QString helpText(const QString& program);
    /** The text of --version. */
    static QString versionText();

private:
    QString m_reportFile;
    QString m_deviceSerial;
    QString m_middleware;
    QString m_error;
    bool m_help = false;
    bool m_version = false;
    bool m_report = false;
    bool m_hidePersonal = false;
    bool m_firstTimeRunSwitch = false;
};
