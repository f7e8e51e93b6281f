#pragma once

// The declared uniform types that both the type objects (UniformType) and the legacy type calls read: each
// type's identifier, the types it conforms to directly, and its filename extensions. Dynamic types ("dyn.")
// stand for an extension that no declared type claims; their identifier carries the extension and the type
// they conform to, so they need no registration. Identifiers and extensions compare without regard to case.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

class UniformTypeRegistry {
public:
    struct Declaration {
        QString identifier;
        QStringList conformsTo;
        QStringList filenameExtensions;
    };

    static const UniformTypeRegistry& shared();

    // The declaration of an identifier, declared or dynamic; none for an unknown identifier.
    std::optional<Declaration> declaration(const QString& identifier) const;
    bool isDeclared(const QString& identifier) const;
    // Whether the first identifier is the second or conforms to it through any chain.
    bool conforms(const QString& identifier, const QString& to) const;
    // Declared types that claim the extension, in declaration order.
    QStringList identifiersForExtension(const QString& extension) const;

    static bool isDynamic(const QString& identifier);
    // A dynamic identifier for the extension, conforming to the given type (public.data when empty).
    static QString dynamicIdentifier(const QString& extension, const QString& conformsTo);

private:
    UniformTypeRegistry();
    const Declaration* find(const QString& identifier) const;

    std::vector<Declaration> declarations_;
};

} // namespace platform
