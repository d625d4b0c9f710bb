#pragma once

#include "base/core/filesafety.h"
#include "log/clogsource.h"

/** The updater log: the phone software updater's flash log from the temporary folder and the
 *  newest log of the service layer, each under a banner with its path, as one document. */
class CUpdexLogSource : public CLogSource
{
public:
    CUpdexLogSource();

    int stepCount() override;
    void retrieve() override;

    /** Copies the file \a path, read under \a rules, under its banner to the end of \a text,
     *  after a line end when \a separated, one character per byte without the carriage
     *  returns. A file that is refused (missing, a link, no regular file, someone else's where
     *  the rules ask for the user's own, too large) adds nothing and gives false. */
    static bool appendLogFile(QString& text, const QString& path,
                              const FileSafety::ReadRules& rules, bool separated);

private:
    /** Copies the newest service-layer log that can be read; false when none. */
    bool appendLatestServolaLog(QString& text) const;
};
