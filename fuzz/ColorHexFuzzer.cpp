// Hex colour texts ("#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", with or without "#"): reading never crashes, and a
// colour read from a full text writes back as the same text.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/Colors.h"

using pz::Colors;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::FuzzEnvironment::bytes(data, size));
    const auto color = Colors::colorFromHex(text);
    if (!color) {
        return 0;
    }
    const QString digits = (text.startsWith(u'#') ? text.mid(1) : text).toUpper();
    FUZZ_CHECK(digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8);
    const QString rgba = Colors::rgbaHexString(*color);
    FUZZ_CHECK(rgba.size() == 9 && rgba.startsWith(u'#'));
    if (digits.size() == 8) {
        FUZZ_CHECK(rgba.mid(1) == digits);
    } else if (digits.size() == 6) {
        FUZZ_CHECK(rgba.mid(1) == digits + QStringLiteral("FF"));
        FUZZ_CHECK(Colors::hexString(*color) == u'#' + digits);
    }
    const auto again = Colors::colorFromHex(rgba);
    FUZZ_CHECK(again && Colors::rgbaHexString(*again) == rgba);
    return 0;
}
