#include "Platform/Foundation/UniformType.h"

#include "Platform/Foundation/UniformTypeRegistry.h"

namespace platform {

namespace {

const UniformTypeRegistry& registry()
{
    return UniformTypeRegistry::shared();
}

bool validExtension(const QString& extension)
{
    return !extension.isEmpty() && !extension.contains(u'/') && !extension.contains(QChar(0));
}

} // namespace

std::optional<UniformType> UniformType::withIdentifier(const QString& identifier)
{
    const auto declaration = registry().declaration(identifier);
    if (!declaration) {
        return std::nullopt;
    }
    return UniformType(declaration->identifier);
}

std::optional<UniformType> UniformType::withFilenameExtension(const QString& extension)
{
    return withFilenameExtension(extension, data());
}

std::optional<UniformType> UniformType::withFilenameExtension(const QString& extension, const UniformType& supertype)
{
    if (!validExtension(extension)) {
        return std::nullopt;
    }
    for (const QString& identifier : registry().identifiersForExtension(extension)) {
        if (registry().conforms(identifier, supertype.identifier())) {
            return UniformType(identifier);
        }
    }
    return UniformType(UniformTypeRegistry::dynamicIdentifier(extension, supertype.identifier()));
}

UniformType UniformType::item()
{
    return UniformType(QStringLiteral("public.item"));
}
UniformType UniformType::data()
{
    return UniformType(QStringLiteral("public.data"));
}
UniformType UniformType::directory()
{
    return UniformType(QStringLiteral("public.directory"));
}
UniformType UniformType::folder()
{
    return UniformType(QStringLiteral("public.folder"));
}
UniformType UniformType::content()
{
    return UniformType(QStringLiteral("public.content"));
}
UniformType UniformType::text()
{
    return UniformType(QStringLiteral("public.text"));
}
UniformType UniformType::plainText()
{
    return UniformType(QStringLiteral("public.plain-text"));
}
UniformType UniformType::sourceCode()
{
    return UniformType(QStringLiteral("public.source-code"));
}
UniformType UniformType::image()
{
    return UniformType(QStringLiteral("public.image"));
}
UniformType UniformType::png()
{
    return UniformType(QStringLiteral("public.png"));
}
UniformType UniformType::jpeg()
{
    return UniformType(QStringLiteral("public.jpeg"));
}
UniformType UniformType::pdf()
{
    return UniformType(QStringLiteral("com.adobe.pdf"));
}
UniformType UniformType::movie()
{
    return UniformType(QStringLiteral("public.movie"));
}
UniformType UniformType::audio()
{
    return UniformType(QStringLiteral("public.audio"));
}
UniformType UniformType::archive()
{
    return UniformType(QStringLiteral("public.archive"));
}
UniformType UniformType::package()
{
    return UniformType(QStringLiteral("com.apple.package"));
}
UniformType UniformType::applicationBundle()
{
    return UniformType(QStringLiteral("com.apple.application-bundle"));
}

bool UniformType::isDynamic() const
{
    return UniformTypeRegistry::isDynamic(identifier_);
}

bool UniformType::isDeclared() const
{
    return registry().isDeclared(identifier_);
}

bool UniformType::conforms(const UniformType& type) const
{
    return registry().conforms(identifier_, type.identifier_);
}

QStringList UniformType::filenameExtensions() const
{
    const auto declaration = registry().declaration(identifier_);
    return declaration ? declaration->filenameExtensions : QStringList();
}

std::optional<QString> UniformType::preferredFilenameExtension() const
{
    const QStringList extensions = filenameExtensions();
    if (extensions.isEmpty()) {
        return std::nullopt;
    }
    return extensions.first();
}

bool UniformType::operator==(const UniformType& other) const
{
    return identifier_.compare(other.identifier_, Qt::CaseInsensitive) == 0;
}

} // namespace platform
