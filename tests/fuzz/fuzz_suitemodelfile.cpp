// The suite's per-model configuration file (manufacturer + ";SuiteConf;" + model + ";" + serial
// + ".xml"): the icon file it names.

#include "device/icons/suiteconfiguration.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Larger files are not read at all.
    if (size > std::size_t(SuiteConfiguration::MaxFileSize))
        return 0;
    const QString iconFile = SuiteConfiguration::iconFileNameOf(FuzzSupport::bytes(data, size));
    // What the provider does with it next.
    (void)SuiteConfiguration::isPlainPhonePath(QStringLiteral("C:\\Data\\Syncora"), iconFile);
    return 0;
}
