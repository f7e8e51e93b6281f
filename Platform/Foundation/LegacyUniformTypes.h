#pragma once

// The type calls of Launch Services used before macOS 11 (UTTypeCreatePreferredIdentifierForTag,
// UTTypeConformsTo), on the same registry as UniformType. Without a conforming hint the first declared type
// that claims the tag wins, whatever it conforms to.

#include <QString>

#include <optional>

namespace platform {

inline const QString kUTTagClassFilenameExtension = QStringLiteral("public.filename-extension");

// The preferred identifier for the tag: a declared type, or a dynamic one conforming to the hint (public.data
// without one). None for an unknown tag class or an empty tag.
std::optional<QString> UTTypeCreatePreferredIdentifierForTag(
    const QString& tagClass, const QString& tag, const QString& conformingToUTI = {});
// Whether the first identifier equals the second or conforms to it; an undeclared identifier conforms only
// to itself.
bool UTTypeConformsTo(const QString& identifier, const QString& conformsToIdentifier);

} // namespace platform
