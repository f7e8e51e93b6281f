// The store's lookup reply (JSON, at most 1 MiB): reading never crashes, a version it yields orders against
// the running one, and a reply read, written back as the store writes one and read again, gives the same values.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/VersionOrder.h"
#include "PZKit/Services/PZUpdateManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using pz::PZUpdateManager;

namespace {

QByteArray written(const PZUpdateManager::LookupReply& reply)
{
    QJsonObject document { { QStringLiteral("resultCount"), reply.version ? 1 : 0 } };
    if (reply.version) {
        document.insert(QStringLiteral("results"),
            QJsonArray { QJsonObject {
                { QStringLiteral("version"), *reply.version }, { QStringLiteral("releaseNotes"), reply.notes } } });
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace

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
    const auto again = PZUpdateManager::readLookupReply(written(reply));
    FUZZ_CHECK(again.readable && again.version == reply.version && again.notes == reply.notes);
    return 0;
}
