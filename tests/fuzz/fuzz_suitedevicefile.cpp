// The suite's per-device configuration file ("Conf_CO" + serial + ".xml"): the phone folder it
// names.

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
    const QByteArray xml = FuzzSupport::bytes(data, size);
    const QString folder = SuiteConfiguration::deviceFolderOf(xml);
    // What the provider does with it next.
    (void)SuiteConfiguration::isPlainPhonePath(folder, QStringLiteral("T-900.ico"));
    // The value form on its own, on any text.
    (void)SuiteConfiguration::folderOfFileValue(QString::fromUtf8(xml));
    return 0;
}
