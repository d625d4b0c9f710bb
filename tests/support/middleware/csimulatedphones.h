#pragma once

#include "tests/support/cscopedenvironment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/** A private set of simulated phones for one test: a phones folder for the substitute
 *  middleware, its named-event folder, a scratch folder beside them and a registry stand-in
 *  that names the substitute library, with the environment pointing at them
 *  (DIAGNOVA_SIM_PHONES, DIAGNOVA_EVENT_DIR, DIAGNOVA_REGISTRY_FILE, a short
 *  DIAGNOVA_SIM_POLL_MS). The substitute reads the phones folder when its first module is
 *  initialised, so create this before the middleware. The old environment comes back with the
 *  destructor. */
class CSimulatedPhones
{
public:
    CSimulatedPhones();
    CSimulatedPhones(const CSimulatedPhones&) = delete;
    CSimulatedPhones& operator=(const CSimulatedPhones&) = delete;

    bool isValid() const { return m_valid; }
    QString phonesPath() const;
    /** The host folder of the phone folder \a folder. */
    QString phonePath(const QString& folder) const;
    QString eventPath() const;
    /** A folder of the fixture that is not the phones folder. */
    QString scratchPath() const;

    /** A description file: serial, names, the description (none when \a description is
     *  null) and one "connection = medium, id" line per entry of \a connections. */
    static QByteArray description(const QString& serial, const QStringList& connections,
                                  const QString& description = QStringLiteral("Trovane T-900"));
    /** A description file with the usual fields, a model named after the serial's last three
     *  characters and the given extra lines. */
    static QByteArray descriptionWithLines(const QString& serial,
                                           const QByteArray& extraLines = {});

    /** Plugs (or changes) the phone folder \a folder in one step, so the substitute never sees
     *  half of it. */
    bool plug(const QString& folder, const QByteArray& description);
    /** Plugs a copy of the phone folder \a source as \a folder, in one step. */
    bool plugCopy(const QString& folder, const QString& source);
    /** Unplugs the phone folder \a folder in one step. */
    bool unplug(const QString& folder);
    /** Writes \a data as the phone's file \a devicePath ("C:\Data\x.xml"). */
    bool writeFile(const QString& folder, const QString& devicePath, const QByteArray& data);
    /** The host path of a phone file. */
    QString filePath(const QString& folder, const QString& devicePath) const;

    /** Writes the registry stand-in with \a text. */
    bool writeRegistry(const QByteArray& text);
    /** A registry text that names \a library for the three modules. */
    static QByteArray registryNaming(const QString& library);
    /** Makes the registry stand-in name \a library for the three modules. */
    bool setLibrary(const QString& library);

    /** The substitute middleware library. */
    static QString substituteLibrary();
    /** The substitute's command-line tool. */
    static QString simTool();
    /** "partial" (no CONAOpenDM), "failing" (initialise fails with -42), "noinit", "blocking"
     *  (a file-system module whose read blocks until the test lets it go). */
    static QString stubLibrary(const QString& kind);

private:
    static QByteArray phoneText(const QString& serial, const QString& model,
                                const QString& description, const QByteArray& lines);

    QTemporaryDir m_dir;
    bool m_valid = false;
    CScopedEnvironment m_environment;
};
