/*
 * Picks the service for a stream by its name: what follows "shell:" becomes the command, "sync:"
 * must match exactly, and other names give null.
 */
#include "tests/support/fakeadbd/cfakeadbservice.h"

#include "tests/support/fakeadbd/cfakeadbshell.h"
#include "tests/support/fakeadbd/cfakeadbsync.h"

std::unique_ptr<CFakeAdbService> CFakeAdbService::create(const QByteArray& name,
                                                         const CFakeAdbPhone& phone)
{
    if (name.startsWith("shell:")) {
        return std::make_unique<CFakeAdbShell>(name.mid(6), phone);
    }
    if (name == "sync:") {
        return std::make_unique<CFakeAdbSync>(phone);
    }
    return nullptr;
}
