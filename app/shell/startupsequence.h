#pragma once

#include <optional>

class QSplashScreen;

/** The start-up sequence: the three places of the entry frame where the program's own objects
 *  are registered, styled and built. Objects it builds live as long as the sequence object and
 *  are destroyed in reverse order of creation. */
class CStartupSequence
{
public:
    CStartupSequence() = default;
    ~CStartupSequence();
    CStartupSequence(const CStartupSequence&) = delete;
    CStartupSequence& operator=(const CStartupSequence&) = delete;

    /** First place, before the splash: registers the value types that travel through queued
     *  connections. */
    static void registerTypes();

    /** Second place, before the style sheet: creates and installs the application style. */
    static void installStyle();

    /** Third place: binds the middleware, runs the first-time-run wizard when asked to, builds
     *  the object graph and shows the main window. Returns an exit code when the start ends
     *  early; nothing when the event loop should run. */
    std::optional<int> run(int argc, char* argv[], QSplashScreen& splash);
};
