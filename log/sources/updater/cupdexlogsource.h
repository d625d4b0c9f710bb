#pragma once

#include "log/clogsource.h"

class QTextStream;

/** The updater log: the phone software updater's flash log from the temporary folder and the
 *  newest log of the service layer, each under a banner with its path, as one document. */
class CUpdexLogSource : public CLogSource
{
public:
    CUpdexLogSource();

    int stepCount() override;
    void retrieve() override;

    /** Copies the file \a path under its banner into \a out, after a line end when
     *  \a separated; a file that does not open adds nothing and gives false. */
    static bool appendLogFile(QTextStream& out, const QString& path, bool separated);

private:
    /** Absolute path of the newest service-layer log, or an empty string. */
    QString findLatestServolaLog() const;
};
