#pragma once

#include <QProcess>
#include <QString>

/** A virtual X server of its own (Xvfb, 1280x1024, no TCP) for a test or a benchmark that
 *  starts the real program; the server ends with the object. */
class CVirtualDisplay
{
public:
    CVirtualDisplay();
    ~CVirtualDisplay();
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    bool isValid() const { return m_name.size() > 1; }
    /** The display to put in DISPLAY, such as ":3". */
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
