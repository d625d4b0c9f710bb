#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/** A private phones folder for the substitute middleware, with the environment that points the
 *  substitute, the binding's registry stand-in and the named events at it for the time of one
 *  test: DIAGNOVA_SIM_PHONES, DIAGNOVA_REGISTRY_FILE, DIAGNOVA_EVENT_DIR and a short
 *  DIAGNOVA_SIM_POLL_MS. The old environment comes back with the destructor. */
class CSimPhonesFixture
{
public:
    CSimPhonesFixture();
    ~CSimPhonesFixture();
    CSimPhonesFixture(const CSimPhonesFixture&) = delete;
    CSimPhonesFixture& operator=(const CSimPhonesFixture&) = delete;

    bool isValid() const { return m_valid; }
    QString phonesPath() const;
    QString eventPath() const;
    /** A folder of the fixture that is not the phones folder. */
    QString scratchPath() const;

    /** Writes the phone folder \a folder with the description \a description, at once (through
     *  a rename), so that the substitute never sees half of it. */
    bool addPhone(const QString& folder, const QByteArray& description);
    /** A description with the usual fields and the given extra lines. */
    static QByteArray description(const QString& serial, const QByteArray& extraLines = {});
    /** Writes \a data as the phone file \a devicePath ("C:\Data\x.xml"). */
    bool writePhoneFile(const QString& folder, const QString& devicePath, const QByteArray& data);
    QString phoneFilePath(const QString& folder, const QString& devicePath) const;
    bool removePhone(const QString& folder);

    /** Writes the registry stand-in with \a text and points DIAGNOVA_REGISTRY_FILE at it. */
    bool writeRegistry(const QByteArray& text);
    /** A registry text that names \a library for the three modules. */
    static QByteArray registryNaming(const QString& library);

    static QString substituteLibrary();
    static QString simTool();
    /** "partial" (no CONAOpenDM), "failing" (initialise fails with -42), "noinit". */
    static QString stubLibrary(const QString& kind);

private:
    void setEnvironment(const char* name, const QByteArray& value);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
    QList<QByteArray> m_unsetEnvironment;
};
