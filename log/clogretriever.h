#pragma once

#include "log/cprogressreporter.h"

/** Something that retrieves a log and can be asked to stop early: every log source, and the
 *  processor that drives them all the same way. */
class CLogRetriever : public CProgressReporter
{
public:
    CLogRetriever() = default;

    /** Does the work of one run. */
    virtual void retrieve() = 0;
    /** Asks a running retrieval to stop; does nothing unless overridden. */
    virtual void abortRetrieval();
};
