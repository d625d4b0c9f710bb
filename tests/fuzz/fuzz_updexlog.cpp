// The updater's log files, copied under their banners into the updater log's document.

#include "log/sources/updater/cupdexlogsource.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("adl_flash.log"), data, size);
    FuzzSupport::check(!path.isEmpty(), "the input is written");
    QString document;
    FuzzSupport::check(CUpdexLogSource::appendLogFile(
                           document, path, FileSafety::inTemporaryFolder(1 << 20), size % 2 == 1),
                       "a file that opens is copied");
    // One character per byte, less the carriage returns before line feeds.
    FuzzSupport::check(document.size() >= path.size() + 25, "the banner is there");
    return 0;
}
