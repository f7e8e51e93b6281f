// The maker's update-policy feed (XML, at most 1 MiB): parsing never crashes or hangs, a document that is not
// well-formed leaves no record, and the fields read go through what the update check does with them.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/VersionOrder.h"
#include "PZKit/Services/DateFunctions.h"
#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

using pz::PZUpdateXMLParserDelegate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    PZUpdateXMLParserDelegate delegate;
    const bool wellFormed = delegate.parse(fuzz::FuzzEnvironment::bytes(data, size));
    FUZZ_CHECK(wellFormed == delegate.update().has_value());
    if (!delegate.update()) {
        return 0;
    }
    const auto& update = *delegate.update();
    if (update.MiniVersion) {
        (void)pz::VersionOrder::compare(*update.MiniVersion, QStringLiteral("1.2.0"));
    }
    if (update.ExpiredOSVersion) {
        (void)pz::VersionOrder::compare(QStringLiteral("14.5.0"), *update.ExpiredOSVersion);
    }
    if (update.ExpiredDate && !update.ExpiredDate->isEmpty()) {
        (void)pz::DateFunctions::date(*update.ExpiredDate, QStringLiteral("yyyy-MM-dd"), true);
    }
    return 0;
}
