// Property lists as other applications write them (Info.plist, iTunesMetadata.plist, preference files), XML
// and binary: reading never crashes, and whatever is read writes out in both formats (XML where it can carry
// the texts) and reads back the same, for trees a shared file makes large too.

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
    // However large the tree a small file stands for, the reader's budgets keep it within a multiple of the
    // file: writing it out and reading it back holds at every size.
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        const QByteArray written = PropertyList::serialize(value, format);
        // XML cannot carry every text (control characters, lone surrogates): it refuses rather than writing
        // what it could not read back.
        if (written.isEmpty() && format == PropertyList::Format::Xml) {
            continue;
        }
        FUZZ_CHECK(!written.isEmpty());
        // A shared tree written out in full may pass the file cap: then it is refused as any such file is.
        if (written.size() > PropertyList::maximumFileSize) {
            FUZZ_CHECK(!PropertyList::parse(written).isValid());
            continue;
        }
        FUZZ_CHECK(fuzz::sameTree(PropertyList::parse(written), value, format == PropertyList::Format::Xml));
    }
    return 0;
}
