// The store's lookup reply (JSON, at most 1 MiB): reading never crashes, and a version it yields orders
// against the running one.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/VersionOrder.h"
#include "PZKit/Services/PZUpdateManager.h"

using pz::PZUpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (qint64(size) > PZUpdateManager::maximumReplyBytes) {
        return 0;
    }
    const auto reply = PZUpdateManager::readLookupReply(fuzz::FuzzEnvironment::bytes(data, size));
    if (!reply.readable) {
        FUZZ_CHECK(!reply.version && reply.notes.isEmpty());
        return 0;
    }
    if (reply.version) {
        (void)pz::VersionOrder::compare(*reply.version, QStringLiteral("1.0.0"));
    }
    return 0;
}
