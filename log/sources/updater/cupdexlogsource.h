#pragma once

#include "log/clogsource.h"

/** The updater log: the phone software updater's flash log from the temporary folder and the
 *  newest log of the service layer, each under a banner with its path, as one document. */
class CUpdexLogSource : public CLogSource
{
public:
    CUpdexLogSource();

    int stepCount() override;
    void retrieve() override;

private:
    /** Absolute path of the newest service-layer log, or an empty string. */
    QString findLatestServolaLog() const;
};
