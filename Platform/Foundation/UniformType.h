#pragma once

// A uniform type (UTType, macOS 11 and later): an identifier in the registry of declared types, or a dynamic
// type for an extension that no declared type claims. A value type.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class UniformType {
public:
    // The declared or dynamic type of the identifier; none for an identifier that names no type.
    static std::optional<UniformType> withIdentifier(const QString& identifier);
    // The first declared type with that extension that conforms to the supertype; failing that a dynamic
    // type conforming to it. None for an empty extension or one holding "/" or NUL.
    static std::optional<UniformType> withFilenameExtension(const QString& extension);
    static std::optional<UniformType> withFilenameExtension(const QString& extension, const UniformType& supertype);

    static UniformType item();
    static UniformType data();
    static UniformType directory();
    static UniformType folder();
    static UniformType content();
    static UniformType text();
    static UniformType plainText();
    static UniformType sourceCode();
    static UniformType image();
    static UniformType png();
    static UniformType jpeg();
    static UniformType pdf();
    static UniformType movie();
    static UniformType audio();
    static UniformType archive();
    static UniformType package();
    static UniformType applicationBundle();

    const QString& identifier() const { return identifier_; }
    bool isDynamic() const;
    bool isDeclared() const;
    // The type itself, or a type it conforms to through its declarations.
    bool conforms(const UniformType& type) const;
    bool isSupertype(const UniformType& type) const { return type.conforms(*this); }
    bool isSubtype(const UniformType& type) const { return conforms(type) && !(*this == type); }
    QStringList filenameExtensions() const;
    std::optional<QString> preferredFilenameExtension() const;

    bool operator==(const UniformType& other) const;

private:
    explicit UniformType(const QString& identifier)
        : identifier_(identifier)
    {
    }

    QString identifier_;
};

} // namespace platform
