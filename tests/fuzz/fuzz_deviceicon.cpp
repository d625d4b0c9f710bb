// The phone's icon file, read from the phone, decoded into its two pictures.

#include "device/icons/deviceicondecoder.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray icon = FuzzSupport::bytes(data, size);
    // The same bytes are decoded once for each connection state, and both pictures must keep to
    // the limit. A null picture passes, as damaged input may give none.
    for (const bool connected : {true, false}) {
        const QImage picture = DeviceIconDecoder::decodeIcon(icon, connected);
        FuzzSupport::check(picture.isNull() ||
                               (picture.width() <= DeviceIconDecoder::MaxDimension &&
                                picture.height() <= DeviceIconDecoder::MaxDimension),
                           "no picture larger than the limit");
        // Reads the bottom right pixel, (15, 15) in a 16 x 16 picture, so the far end of the pixel
        // data is touched too.
        if (!picture.isNull())
            (void)picture.pixel(picture.width() - 1, picture.height() - 1);
    }
    return 0;
}
