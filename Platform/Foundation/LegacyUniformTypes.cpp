#include "Platform/Foundation/LegacyUniformTypes.h"

#include "Platform/Foundation/UniformTypeRegistry.h"

namespace platform {

std::optional<QString> UTTypeCreatePreferredIdentifierForTag(
    const QString& tagClass, const QString& tag, const QString& conformingToUTI)
{
    if (tagClass != kUTTagClassFilenameExtension || tag.isEmpty()) {
        return std::nullopt;
    }
    const auto& registry = UniformTypeRegistry::shared();
    for (const QString& identifier : registry.identifiersForExtension(tag)) {
        if (conformingToUTI.isEmpty() || registry.conforms(identifier, conformingToUTI)) {
            return identifier;
        }
    }
    return UniformTypeRegistry::dynamicIdentifier(tag, conformingToUTI);
}

bool UTTypeConformsTo(const QString& identifier, const QString& conformsToIdentifier)
{
    return UniformTypeRegistry::shared().conforms(identifier, conformsToIdentifier);
}

} // namespace platform
