#include "Platform/Foundation/UniformTypeRegistry.h"

#include <QSet>

#include <cstring>

namespace platform {

namespace {

// Base 32 over a-z and digits without the look-alikes, as dynamic identifiers are written.
constexpr char alphabet[] = "abcdefghkmnpqrstuvwxyz0123456789";
const QString dynamicPrefix = QStringLiteral("dyn.a");

QString encode(const QByteArray& bytes)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char ch : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(ch);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.append(QLatin1Char(alphabet[(buffer >> bits) & 31]));
        }
    }
    if (bits > 0) {
        out.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]));
    }
    return out;
}

std::optional<QByteArray> decode(QStringView text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char* at = c.unicode() < 128 ? std::strchr(alphabet, char(c.unicode())) : nullptr;
        if (at == nullptr || *at == '\0') {
            return std::nullopt;
        }
        buffer = (buffer << 5) | quint32(at - alphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    return out;
}

} // namespace

const UniformTypeRegistry& UniformTypeRegistry::shared()
{
    static const UniformTypeRegistry registry;
    return registry;
}

UniformTypeRegistry::UniformTypeRegistry()
{
    declarations_ = {
        { "public.item", {}, {} },
        { "public.content", {}, {} },
        { "public.composite-content", { "public.content" }, {} },
        { "public.data", { "public.item" }, {} },
        { "public.directory", { "public.item" }, {} },
        { "public.folder", { "public.directory" }, {} },
        { "public.volume", { "public.folder" }, {} },
        { "public.symlink", { "public.item" }, {} },
        { "public.executable", { "public.item" }, {} },
        { "com.apple.package", { "public.directory" }, {} },
        { "com.apple.bundle", { "public.directory" }, { "bundle" } },
        { "com.apple.application", { "public.executable" }, {} },
        { "com.apple.application-bundle", { "com.apple.application", "com.apple.bundle", "com.apple.package" },
            { "app" } },
        { "com.apple.framework", { "com.apple.bundle" }, { "framework" } },
        { "public.text", { "public.data", "public.content" }, {} },
        { "public.plain-text", { "public.text" }, { "txt", "text" } },
        { "public.utf8-plain-text", { "public.plain-text" }, {} },
        { "public.utf16-plain-text", { "public.plain-text" }, {} },
        { "public.delimited-values-text", { "public.text" }, {} },
        { "public.comma-separated-values-text", { "public.delimited-values-text" }, { "csv" } },
        { "public.tab-separated-values-text", { "public.delimited-values-text" }, { "tsv" } },
        { "public.rtf", { "public.text" }, { "rtf" } },
        { "public.html", { "public.text" }, { "html", "htm" } },
        { "public.xml", { "public.text" }, { "xml" } },
        { "public.json", { "public.text" }, { "json" } },
        { "public.yaml", { "public.text" }, { "yaml", "yml" } },
        { "net.daringfireball.markdown", { "public.plain-text" }, { "md", "markdown" } },
        { "com.apple.log", { "public.plain-text" }, { "log" } },
        { "public.source-code", { "public.plain-text" }, {} },
        { "public.c-source", { "public.source-code" }, { "c" } },
        { "public.c-header", { "public.source-code" }, { "h" } },
        { "public.c-plus-plus-source", { "public.source-code" }, { "cpp", "cc", "cxx", "c++" } },
        { "public.objective-c-source", { "public.source-code" }, { "m" } },
        { "public.swift-source", { "public.source-code" }, { "swift" } },
        { "public.script", { "public.source-code" }, {} },
        { "public.shell-script", { "public.script" }, { "sh", "command" } },
        { "public.python-script", { "public.script" }, { "py" } },
        { "com.netscape.javascript-source", { "public.source-code", "public.executable" }, { "js" } },
        { "com.apple.applescript.text", { "public.plain-text" }, { "applescript" } },
        { "com.apple.applescript.script", { "public.data" }, { "scpt" } },
        { "com.apple.property-list", { "public.data" }, { "plist" } },
        { "com.apple.xml-property-list", { "public.xml", "com.apple.property-list" }, {} },
        { "com.adobe.pdf", { "public.data", "public.composite-content" }, { "pdf" } },
        { "public.image", { "public.data", "public.content" }, {} },
        { "public.png", { "public.image" }, { "png" } },
        { "public.jpeg", { "public.image" }, { "jpg", "jpeg", "jpe" } },
        { "public.tiff", { "public.image" }, { "tif", "tiff" } },
        { "com.compuserve.gif", { "public.image" }, { "gif" } },
        { "com.microsoft.bmp", { "public.image" }, { "bmp" } },
        { "com.microsoft.ico", { "public.image" }, { "ico" } },
        { "com.apple.icns", { "public.image" }, { "icns" } },
        { "public.heic", { "public.image" }, { "heic" } },
        { "org.webmproject.webp", { "public.image" }, { "webp" } },
        { "public.svg-image", { "public.image", "public.xml" }, { "svg" } },
        { "public.audiovisual-content", { "public.data", "public.content" }, {} },
        { "public.movie", { "public.audiovisual-content" }, {} },
        { "public.video", { "public.movie" }, {} },
        { "public.audio", { "public.audiovisual-content" }, {} },
        { "public.mp3", { "public.audio" }, { "mp3" } },
        { "public.mpeg-4-audio", { "public.audio" }, { "m4a" } },
        { "com.microsoft.waveform-audio", { "public.audio" }, { "wav" } },
        { "public.mpeg-4", { "public.movie" }, { "mp4" } },
        { "com.apple.quicktime-movie", { "public.movie" }, { "mov" } },
        { "public.archive", { "public.data" }, {} },
        { "public.zip-archive", { "public.archive" }, { "zip" } },
        { "org.gnu.gnu-zip-archive", { "public.archive" }, { "gz", "gzip" } },
        { "public.tar-archive", { "public.archive" }, { "tar" } },
        { "public.disk-image", { "public.archive" }, {} },
        { "com.apple.disk-image-udif", { "public.disk-image" }, { "dmg" } },
    };
}

bool UniformTypeRegistry::isDynamic(const QString& identifier)
{
    return identifier.startsWith(dynamicPrefix, Qt::CaseInsensitive);
}

QString UniformTypeRegistry::dynamicIdentifier(const QString& extension, const QString& conformsTo)
{
    const QString parent = conformsTo.isEmpty() ? QStringLiteral("public.data") : conformsTo.toLower();
    return dynamicPrefix + encode(QStringLiteral("c=%1:e=%2").arg(parent, extension.toLower()).toUtf8());
}

const UniformTypeRegistry::Declaration* UniformTypeRegistry::find(const QString& identifier) const
{
    for (const auto& d : declarations_) {
        if (d.identifier.compare(identifier, Qt::CaseInsensitive) == 0) {
            return &d;
        }
    }
    return nullptr;
}

bool UniformTypeRegistry::isDeclared(const QString& identifier) const
{
    return find(identifier) != nullptr;
}

std::optional<UniformTypeRegistry::Declaration> UniformTypeRegistry::declaration(const QString& identifier) const
{
    if (const Declaration* d = find(identifier)) {
        return *d;
    }
    if (!isDynamic(identifier)) {
        return std::nullopt;
    }
    const auto bytes = decode(QStringView(identifier).mid(dynamicPrefix.size()).toString().toLower());
    if (!bytes) {
        return std::nullopt;
    }
    const QString declaration = QString::fromUtf8(*bytes);
    if (!declaration.startsWith(QStringLiteral("c="))) {
        return std::nullopt;
    }
    const qsizetype split = declaration.indexOf(QStringLiteral(":e="));
    if (split < 0) {
        return std::nullopt;
    }
    Declaration d;
    d.identifier = identifier.toLower();
    d.conformsTo = QStringList { declaration.mid(2, split - 2) };
    d.filenameExtensions = QStringList { declaration.mid(split + 3) };
    return d;
}

bool UniformTypeRegistry::conforms(const QString& identifier, const QString& to) const
{
    if (identifier.compare(to, Qt::CaseInsensitive) == 0) {
        return true;
    }
    QStringList pending { identifier };
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst().toLower();
        if (seen.contains(current)) {
            continue;
        }
        seen.insert(current);
        const auto d = declaration(current);
        if (!d) {
            continue;
        }
        for (const QString& parent : d->conformsTo) {
            if (parent.compare(to, Qt::CaseInsensitive) == 0) {
                return true;
            }
            pending << parent;
        }
    }
    return false;
}

QStringList UniformTypeRegistry::identifiersForExtension(const QString& extension) const
{
    QStringList found;
    for (const auto& d : declarations_) {
        if (d.filenameExtensions.contains(extension, Qt::CaseInsensitive)) {
            found << d.identifier;
        }
    }
    return found;
}

} // namespace platform
