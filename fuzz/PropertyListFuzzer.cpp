// Property lists as other applications write them (Info.plist, iTunesMetadata.plist, preference files), XML
// and binary: reading never crashes, and whatever is read writes out in both formats (XML where it can carry
// the texts) and reads back the same.

#include "FuzzEnvironment.h"
#include "PlistTree.h"

#include "Platform/Foundation/PropertyList.h"

using platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::FuzzEnvironment::bytes(data, size);
    const QVariant value = PropertyList::parse(bytes);
    if (!value.isValid()) {
        return 0;
    }
    FUZZ_CHECK(fuzz::sameTree(PropertyList::normalize(value), value));
    // A small file may stand for a large shared tree; writing one out again is not what is measured here.
    if (fuzz::treeSize(value, 20000) >= 20000) {
        return 0;
    }
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        const QByteArray written = PropertyList::serialize(value, format);
        // XML cannot carry every text (control characters, lone surrogates): it refuses rather than writing
        // what it could not read back.
        if (written.isEmpty() && format == PropertyList::Format::Xml) {
            continue;
        }
        FUZZ_CHECK(!written.isEmpty());
        FUZZ_CHECK(fuzz::sameTree(PropertyList::parse(written), value, format == PropertyList::Format::Xml));
    }
    return 0;
}
