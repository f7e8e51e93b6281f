// The shared settings the main application writes: a preferences file of the group suite whose "config"
// dictionary the tool reads into a Config. Any file gives a record whose fields are within their bounds.

#include "FuzzEnvironment.h"

#include "App/Config.h"
#include "Platform/Foundation/PropertyList.h"

#include <limits>

namespace {

void checkRecord(const std::shared_ptr<const Config>& config)
{
    FUZZ_CHECK(config != nullptr);
    FUZZ_CHECK(Config::isAcceptedWindowSizeScale(config->windowSizeScale()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariant suite = platform::PropertyList::parse(fuzz::FuzzEnvironment::bytes(data, size));
    checkRecord(Config::fromValue(suite.toMap().value(QStringLiteral("config"))));
    // A file whose top level is the record itself.
    checkRecord(Config::fromValue(suite));
    return 0;
}
