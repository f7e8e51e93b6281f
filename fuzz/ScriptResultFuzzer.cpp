// What a user's script prints as its result (a property list, at most 1 MiB, XML or binary), read into an
// Apple event descriptor as the script runner does: reading never crashes, and a descriptor read writes back as
// a property list, in memory and through both file formats, that reads into the same descriptor.

#include "FuzzEnvironment.h"
#include "PlistTree.h"

#include "Platform/Desktop/AppleEventDescriptor.h"
#include "Platform/Foundation/PropertyList.h"

using platform::AppleEventDescriptor;
using platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    const QVariant value = PropertyList::parse(fuzz::FuzzEnvironment::bytes(data, size));
    if (!value.isValid()) {
        return 0;
    }
    const auto descriptor = AppleEventDescriptor::fromPropertyList(value);
    if (!descriptor) {
        return 0;
    }
    const QVariant written = descriptor->toPropertyList();
    const auto again = AppleEventDescriptor::fromPropertyList(written);
    FUZZ_CHECK(again && *again == *descriptor);
    for (const auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        const QByteArray file = PropertyList::serialize(written, format);
        // XML cannot carry every text (control characters, lone surrogates) and refuses those.
        if (file.isEmpty() && format == PropertyList::Format::Xml) {
            continue;
        }
        FUZZ_CHECK(!file.isEmpty());
        const auto read = AppleEventDescriptor::fromPropertyList(PropertyList::parse(file));
        FUZZ_CHECK(read);
        // XML writes every NaN as "nan": the bits of its payload do not survive, the value does.
        FUZZ_CHECK(format == PropertyList::Format::Binary ? *read == *descriptor
                                                          : fuzz::sameTree(read->toPropertyList(), written));
    }
    return 0;
}
