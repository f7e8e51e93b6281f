/*
 * Models a bundle folder: a shared main bundle found from the running executable, plus lookups for
 * Info.plist, resources, localisations and .strings tables. The info dictionary is read once, and
 * each strings table once per file path, both cached on the object under its mutex. The user's
 * languages pass through preferredLocalizationsFromArray into preferredLocalizations, whose order
 * drives pathForResource, localizedInfoDictionary and localizedString. Strings tables are read
 * with a size cap through BoundedFile and handled either as property lists or by a small parser
 * for the text format.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace platform {

namespace {

constexpr qint64 maximumTableSize = PropertyList::maximumFileSize;

// Function-local statics are built on first use, so main() works however early it is called; this
// mutex guards the shared slot for both main and setMain.
std::mutex& mainMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Bundle>& mainSlot()
{
    static std::shared_ptr<Bundle> bundle;
    return bundle;
}

QString currentExecutable()
{
    // Without a QCoreApplication, the kernel's link to the running image gives the executable
    // path; an unresolvable link yields an empty string.
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Language tags compare with "-" and "_" alike and without regard to case.
QString canonicalTag(const QString& tag)
{
    QString t = tag.trimmed();
    // "en_US" and " EN-us " both become "en-us".
    t.replace(u'_', u'-');
    return t.toLower();
}

// A hand-written reader for the old-style strings format: "key" = "value"; with comments and escapes.
class StringsParser {
public:
    explicit StringsParser(const QString& text)
        : text_(text)
    {
    }

    // Each entry is a key, an optional "=" and value, then ";"; a lone key ("key";) maps to
    // itself. Any syntax error rejects the whole table, and a later duplicate key replaces an
    // earlier one.
    std::optional<QMap<QString, QString>> parse()
    {
        QMap<QString, QString> table;
        for (;;) {
            if (!skipSpaceAndComments()) {
                return std::nullopt;
            }
            if (atEnd()) {
                return table;
            }
            const auto key = readString();
            if (!key || !skipSpaceAndComments() || atEnd()) {
                return std::nullopt;
            }
            QString value = *key;
            if (peek() == u'=') {
                ++pos_;
                if (!skipSpaceAndComments()) {
                    return std::nullopt;
                }
                const auto read = readString();
                if (!read || !skipSpaceAndComments()) {
                    return std::nullopt;
                }
                value = *read;
            }
            if (atEnd() || peek() != u';') {
                return std::nullopt;
            }
            ++pos_;
            table.insert(*key, value);
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : QChar(); }

    // False on an unterminated block comment.
    bool skipSpaceAndComments()
    {
        // U+FEFF is skipped as space, so a byte order mark left at the start of the text does no
        // harm; a line comment stops before the line break, which the next pass skips.
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++pos_;
            } else if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n' && peek() != u'\r') {
                    ++pos_;
                }
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = text_.indexOf(QStringLiteral("*/"), pos_ + 2);
                if (end < 0) {
                    return false;
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isUnquotedChar(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.' || c == u'-';
    }

    static int hexValue(QChar c)
    {
        if (c >= u'0' && c <= u'9') {
            return c.unicode() - u'0';
        }
        if (c >= u'a' && c <= u'f') {
            return c.unicode() - u'a' + 10;
        }
        if (c >= u'A' && c <= u'F') {
            return c.unicode() - u'A' + 10;
        }
        return -1;
    }

    // Unquoted tokens are runs of letters, digits and _$+/:.-; quoted ones end at the same quote
    // that opened them, and a missing closing quote or a trailing backslash gives none.
    std::optional<QString> readString()
    {
        if (atEnd()) {
            return std::nullopt;
        }
        const QChar quote = peek();
        if (quote != u'"' && quote != u'\'') {
            const qsizetype start = pos_;
            while (!atEnd() && isUnquotedChar(peek())) {
                ++pos_;
            }
            if (pos_ == start) {
                return std::nullopt;
            }
            return text_.mid(start, pos_ - start);
        }
        ++pos_;
        QString out;
        while (!atEnd()) {
            const QChar c = text_[pos_++];
            if (c == quote) {
                return out;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (atEnd()) {
                return std::nullopt;
            }
            const QChar e = text_[pos_++];
            switch (e.unicode()) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'a':
                out += QChar(0x07);
                break;
            case 'b':
                out += QChar(0x08);
                break;
            case 'f':
                out += QChar(0x0C);
                break;
            case 'v':
                out += QChar(0x0B);
                break;
            case 'U':
            case 'u': {
                int code = 0;
                int n = 0;
                for (; n < 4 && hexValue(peek()) >= 0; ++n) {
                    code = code * 16 + hexValue(text_[pos_++]);
                }
                if (n == 0) {
                    out += e;
                } else {
                    out += QChar(char16_t(code));
                }
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') {
                    int code = e.unicode() - u'0';
                    // Up to three octal digits in all: "\101" gives 'A' (65), and "\08" stops
                    // after the 0, leaving 8 as text.
                    for (int n = 1; n < 3 && peek() >= u'0' && peek() <= u'7'; ++n) {
                        code = code * 8 + (text_[pos_++].unicode() - u'0');
                    }
                    out += QChar(char16_t(code));
                } else {
                    out += e; // \" \' \\ and anything else stand for themselves
                }
            }
        }
        return std::nullopt;
    }

    // Only a reference: the text passed in must outlive the parser, as it does within the single
    // expression in parseStringsTable.
    const QString& text_;
    qsizetype pos_ = 0;
};

std::optional<QString> decodeTable(const QByteArray& bytes)
{
    // A stateless decoder reports any malformed sequence through hasError, so a bad byte refuses
    // the table instead of yielding text with replacement characters.
    auto decodeWith = [&](QStringConverter::Encoding encoding, qsizetype skip) -> std::optional<QString> {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
        if (decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    };
    if (bytes.startsWith("\xFF\xFE")) {
        return decodeWith(QStringConverter::Utf16LE, 2);
    }
    if (bytes.startsWith("\xFE\xFF")) {
        return decodeWith(QStringConverter::Utf16BE, 2);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return decodeWith(QStringConverter::Utf8, 3);
    }
    // UTF-16 without a mark still shows itself by the zero bytes of ASCII text.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        // "k\0=\0" starts with a nonzero byte then a zero byte, so it is read as UTF-16LE; odd
        // sizes cannot be UTF-16 and fall through to UTF-8.
        if (bytes[0] != 0 && bytes[1] == 0) {
            return decodeWith(QStringConverter::Utf16LE, 0);
        }
        if (bytes[0] == 0 && bytes[1] != 0) {
            return decodeWith(QStringConverter::Utf16BE, 0);
        }
    }
    return decodeWith(QStringConverter::Utf8, 0);
}

QStringList userLanguages()
{
    // The search list of the standard domain covers the process's own setting, then the global one.
    if (const auto languages = UserDefaults::standard().stringArrayForKey(QStringLiteral("AppleLanguages"));
        languages && !languages->isEmpty()) {
        return *languages;
    }
    QStringList result;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        if (tag != QLatin1String("C") && !tag.isEmpty()) {
            result << tag;
        }
    }
    return result;
}

} // namespace

// The path is made absolute and cleaned: "a/./b/" resolved from /x becomes "/x/a/b".
Bundle::Bundle(const QString& path, const QString& executablePath)
    : path_(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
    , executablePath_(executablePath)
{
}

std::shared_ptr<Bundle> Bundle::main()
{
    std::lock_guard lock(mainMutex());
    auto& slot = mainSlot();
    // Built lazily on the first call under the lock; setMain may replace it later, and callers
    // keep whatever pointer they already got.
    if (!slot) {
        slot = forExecutable(currentExecutable());
    }
    return slot;
}

std::shared_ptr<Bundle> Bundle::forExecutable(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    QDir dir = info.absoluteDir();
    QString root = dir.absolutePath();
    // cdUp moves dir as the chain is tested, but root keeps the executable's folder unless every
    // step matches: /x/Foo.app/Contents/MacOS/foo gives /x/Foo.app, while /x/bin/foo gives /x/bin.
    if (dir.dirName() == QLatin1String("MacOS") && dir.cdUp() && dir.dirName() == QLatin1String("Contents")
        && dir.cdUp() && dir.dirName().endsWith(QLatin1String(".app"))) {
        root = dir.absolutePath();
    }
    return std::make_shared<Bundle>(root, info.absoluteFilePath());
}

void Bundle::setMain(std::shared_ptr<Bundle> bundle)
{
    std::lock_guard lock(mainMutex());
    mainSlot() = std::move(bundle);
}

std::shared_ptr<Bundle> Bundle::atPath(const QString& path)
{
    if (path.isEmpty() || !isFolder(path)) {
        return nullptr;
    }
    return std::make_shared<Bundle>(path);
}

std::shared_ptr<Bundle> Bundle::atURL(const QUrl& url)
{
    return url.isLocalFile() ? atPath(url.toLocalFile()) : nullptr;
}

QString Bundle::bundlePath() const
{
    return path_;
}

QUrl Bundle::bundleURL() const
{
    return QUrl::fromLocalFile(path_ + u'/');
}

QUrl Bundle::appStoreReceiptURL() const
{
    return QUrl::fromLocalFile(path_ + QStringLiteral("/Contents/_MASReceipt/receipt"));
}

QString Bundle::resourcePath() const
{
    // An application or a nested bundle keeps Contents/Resources; a framework Resources; a flat bundle its root.
    if (isFolder(path_ + QStringLiteral("/Contents"))) {
        return path_ + QStringLiteral("/Contents/Resources");
    }
    if (isFolder(path_ + QStringLiteral("/Resources"))) {
        return path_ + QStringLiteral("/Resources");
    }
    return path_;
}

QString Bundle::infoPlistPath() const
{
    // The first candidate that exists as a file wins, checked in the same layout order as
    // resourcePath.
    for (const char* candidate : { "/Contents/Info.plist", "/Resources/Info.plist", "/Info.plist" }) {
        const QString path = path_ + QLatin1String(candidate);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

QString Bundle::executablePath() const
{
    if (!executablePath_.isEmpty()) {
        return executablePath_;
    }
    const QString name = infoDictionary().value(QStringLiteral("CFBundleExecutable")).toString();
    // A name holding "/" gives no path, and so does a name with no file behind it.
    if (name.isEmpty() || name.contains(u'/')) {
        return {};
    }
    const QString path = path_ + QStringLiteral("/Contents/MacOS/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

QVariantMap Bundle::infoDictionary() const
{
    std::lock_guard lock(mutex_);
    // Read once and cached under mutex_, including an empty map when no Info.plist exists or it
    // fails to parse; the map is returned by value.
    if (!info_) {
        const QString path = infoPlistPath();
        info_ = path.isEmpty() ? QVariantMap() : PropertyList::read(path).toMap();
    }
    return *info_;
}

QVariantMap Bundle::localizedInfoDictionary() const
{
    QVariantMap info = infoDictionary();
    const QStringList chain = preferredLocalizations();
    // The best localisation's InfoPlist.strings wins; entries it lacks come from the next.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        // Going from the least preferred localisation to the best lets each better table overwrite
        // the entries set before it.
        const auto table = stringsTable(QStringLiteral("InfoPlist"), *it);
        for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
            info.insert(entry.key(), entry.value());
        }
    }
    return info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    return localizedInfoDictionary().value(key);
}

std::optional<QString> Bundle::bundleIdentifier() const
{
    const QVariant value = infoDictionary().value(QStringLiteral("CFBundleIdentifier"));
    // Only a non-empty string counts; a number or other type under the key gives none.
    if (value.metaType().id() != QMetaType::QString || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

QString Bundle::findInFolder(const QString& folder, const QString& fileName, const QString& subdirectory) const
{
    QString path = folder;
    if (!subdirectory.isEmpty()) {
        path += u'/' + subdirectory;
    }
    path += u'/' + fileName;
    return QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}

std::optional<QString> Bundle::pathForResource(
    const QString& name, const QString& extension, const QString& subdirectory) const
{
    QString ext = extension.startsWith(u'.') ? extension.mid(1) : extension;
    // ".." in the name or subfolder, or "/" in the extension, gives none before the file system is
    // consulted; a leading dot on the extension was already dropped, so "png" and ".png" match
    // alike.
    if (name.isEmpty() || name.contains(QStringLiteral("..")) || ext.contains(u'/')
        || subdirectory.contains(QStringLiteral(".."))) {
        return std::nullopt;
    }
    const QString fileName = ext.isEmpty() ? name : name + u'.' + ext;
    const QString resources = resourcePath();
    // Search order: the resource folder itself, then each preferred <lang>.lproj, then Base.lproj,
    // and only then the Frameworks folders.
    if (QString found = findInFolder(resources, fileName, subdirectory); !found.isEmpty()) {
        return found;
    }
    QStringList localized = preferredLocalizations();
    localized << QStringLiteral("Base");
    for (const QString& language : localized) {
        const QString folder = resources + u'/' + language + QStringLiteral(".lproj");
        if (QString found = findInFolder(folder, fileName, subdirectory); !found.isEmpty()) {
            return found;
        }
    }
    // Private frameworks sit beside the resources on the platform.
    if (fileName == QLatin1String("Frameworks") && subdirectory.isEmpty()) {
        for (const char* candidate : { "/Contents/Frameworks", "/Frameworks" }) {
            const QString path = path_ + QLatin1String(candidate);
            if (isFolder(path)) {
                return path;
            }
        }
    }
    return std::nullopt;
}

std::optional<QUrl> Bundle::URLForResource(
    const QString& name, const QString& extension, const QString& subdirectory) const
{
    const auto path = pathForResource(name, extension, subdirectory);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(isFolder(*path) ? *path + u'/' : *path);
}

QStringList Bundle::localizations() const
{
    QStringList result;
    const QDir resources(resourcePath());
    for (const QString& entry : resources.entryList({ QStringLiteral("*.lproj") }, QDir::Dirs, QDir::Name)) {
        // chopped(6) removes ".lproj", so "en.lproj" gives "en"; the list comes sorted by name.
        result << entry.chopped(6);
    }
    return result;
}

QStringList Bundle::preferredLocalizationsFromArray(const QStringList& available, const QStringList& preferred)
{
    QStringList result;
    // Matches by canonical tag but keeps the available entry's own spelling, and never adds the
    // same entry twice.
    auto take = [&](const QString& wanted) {
        for (const QString& candidate : available) {
            if (canonicalTag(candidate) == wanted && !result.contains(candidate)) {
                result << candidate;
                return true;
            }
        }
        return false;
    };
    for (const QString& language : preferred) {
        // Try the whole tag, then shorter ones: zh-hans-cn, zh-hans, zh.
        QString tag = canonicalTag(language);
        // Each preferred language adds at most one localisation: "zh_Hans_CN" tries "zh-hans-cn",
        // then "zh-hans", then "zh", and stops at the first available match.
        while (!tag.isEmpty()) {
            if (take(tag)) {
                break;
            }
            const qsizetype cut = tag.lastIndexOf(u'-');
            tag = cut > 0 ? tag.left(cut) : QString();
        }
    }
    return result;
}

QStringList Bundle::preferredLocalizations() const
{
    QStringList available = localizations();
    // Base is not offered as a language; pathForResource and localizedString try it on their own
    // after the preferred ones.
    available.removeAll(QStringLiteral("Base"));
    QStringList result = preferredLocalizationsFromArray(available, userLanguages());
    // The development region stands in when nothing matches, and backs up missing entries.
    const QString development = infoDictionary().value(QStringLiteral("CFBundleDevelopmentRegion")).toString();
    // With en, fr and de available, user languages fr-CA, and a development region of de, the
    // result is fr, de, en. An empty development region matches nothing, so only "en" is tried.
    const QStringList fallback = preferredLocalizationsFromArray(available, { development, QStringLiteral("en") });
    for (const QString& language : fallback) {
        if (!result.contains(language)) {
            result << language;
        }
    }
    // When neither the user nor the fallback matches, the first localisation by name is taken, so
    // any bundle with a non-Base .lproj folder yields at least one.
    if (result.isEmpty() && !available.isEmpty()) {
        result << available.first();
    }
    return result;
}

QMap<QString, QString> Bundle::stringsTable(const QString& table, const QString& localization) const
{
    // A "/" in either name gives an empty table, so the path never gains extra folders; an empty
    // localization reads the table at the resource root.
    if (table.isEmpty() || table.contains(u'/') || localization.contains(u'/')) {
        return {};
    }
    const QString folder
        = localization.isEmpty() ? resourcePath() : resourcePath() + u'/' + localization + QStringLiteral(".lproj");
    const QString path = folder + u'/' + table + QStringLiteral(".strings");
    std::lock_guard lock(mutex_);
    // Results are cached by full path, misses included, so a table that appears later is not seen
    // by this object. The lock is held through the read and parse, so each path is read at most
    // once per object.
    if (auto it = tables_.constFind(path); it != tables_.constEnd()) {
        return *it;
    }
    QMap<QString, QString> parsed;
    // Read through BoundedFile with the cap, following links; a missing, oversized or non-regular
    // file leaves the table empty.
    if (const auto contents = BoundedFile::read(path, { .maximumSize = maximumTableSize })) {
        parsed = parseStringsTable(contents->bytes);
    }
    tables_.insert(path, parsed);
    return parsed;
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const
{
    const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
    QStringList chain = preferredLocalizations();
    // After the preferred localisations and Base comes "", the unlocalised table at the resource
    // root.
    chain << QStringLiteral("Base") << QString();
    for (const QString& language : chain) {
        const auto strings = stringsTable(name, language);
        if (auto it = strings.constFind(key); it != strings.constEnd()) {
            return *it;
        }
    }
    return value.isEmpty() ? key : value;
}

QMap<QString, QString> Bundle::parseStringsTable(const QByteArray& bytes)
{
    // Compiled tables are property lists: binary, or XML (in any encoding the XML reader takes), whose first
    // character "<" never opens a table of text. A table that merely mentions "<plist" (in its text, or by
    // chance in its UTF-16 bytes) is text.
    QByteArrayView start(bytes);
    if (start.startsWith("\xEF\xBB\xBF")) {
        start = start.sliced(3);
    }
    const auto text = bytes.startsWith("bplist") ? std::nullopt : decodeTable(bytes);
    // There are three signs of a property list: the binary magic, a raw "<" after an optional
    // UTF-8 mark and spaces, or decoded text starting with "<", which catches XML in UTF-16. Only
    // string values are kept.
    if (bytes.startsWith("bplist") || start.trimmed().startsWith('<') || (text && text->trimmed().startsWith(u'<'))) {
        QMap<QString, QString> table;
        const QVariantMap map = PropertyList::parse(bytes).toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.value().metaType().id() == QMetaType::QString) {
                table.insert(it.key(), it.value().toString());
            }
        }
        return table;
    }
    if (!text) {
        return {};
    }
    // A parse error anywhere gives an empty table, not the entries read before it.
    return StringsParser(*text).parse().value_or(QMap<QString, QString>());
}

} // namespace platform
