// The suite's own log files, shown as the text of their items in the PC log.

#include "log/sources/pc/softwareitems.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path =
        FuzzSupport::writeScratchFile(QStringLiteral("TrovaneSyncora.log"), data, size);
    FuzzSupport::check(!path.isEmpty(), "the input is written");
    const QString text = fileDump(path);
    FuzzSupport::check(text.startsWith(path), "the dump starts with the file's path");
    return 0;
}
