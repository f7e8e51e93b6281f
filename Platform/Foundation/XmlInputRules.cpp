#include "Platform/Foundation/XmlInputRules.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {

namespace {

// Walks markup the way an XML reader does, just far enough to count: comments, CDATA sections and
// processing instructions are passed over whole, quoted values are not searched for markup.
template <typename Char> class Scan {
public:
    Scan(const Char* data, qsizetype size)
        : data_(data)
        , size_(size)
    {
    }

    bool admits()
    {
        int depth = 0;
        while (at_ < size_) {
            if (data_[at_] != ch('<')) {
                ++at_;
                continue;
            }
            if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!DOCTYPE")) {
                // The standard document type names an external one and declares nothing itself.
                if (tagEnd(nullptr) == Stop::Subset) {
                    return false;
                }
            } else if (startsWith("<!")) {
                return false; // a declaration outside any document type
            } else if (startsWith("</")) {
                skipPast(">");
                --depth;
            } else {
                int attributes = 0;
                if (tagEnd(&attributes) != Stop::EmptyElement) {
                    ++depth;
                }
                // Each element's names are looked up among the namespaces declared by all that hold it.
                if (attributes > XmlInputRules::maximumAttributes || depth > XmlInputRules::maximumDepth) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    enum class Stop { End, EmptyElement, Subset };

    static Char ch(char c)
    {
        if constexpr (std::is_same_v<Char, QChar>) {
            return QChar(char16_t(c));
        } else {
            return c;
        }
    }

    bool startsWith(std::string_view text) const
    {
        if (size_ - at_ < qsizetype(text.size())) {
            return false;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            if (data_[at_ + qsizetype(i)] != ch(text[i])) {
                return false;
            }
        }
        return true;
    }

    void skipPast(std::string_view end)
    {
        while (at_ < size_ && !startsWith(end)) {
            ++at_;
        }
        at_ = std::min(size_, at_ + qsizetype(end.size()));
    }

    // Moves past the '>' that ends the markup at at_, counting the '=' outside quotes (one per attribute of a
    // well-formed tag); stops at a '[' outside quotes when no count is asked for (a document type's subset).
    Stop tagEnd(int* equals)
    {
        bool quoted = false;
        Char quote = ch('"');
        Char previous = ch(' ');
        for (++at_; at_ < size_; ++at_) {
            const Char c = data_[at_];
            if (quoted) {
                quoted = c != quote;
            } else if (c == ch('"') || c == ch('\'')) {
                quoted = true;
                quote = c;
            } else if (c == ch('>')) {
                ++at_;
                return previous == ch('/') ? Stop::EmptyElement : Stop::End;
            } else if (c == ch('=') && equals) {
                ++*equals;
            } else if (c == ch('[') && !equals) {
                return Stop::Subset;
            }
            previous = c;
        }
        return Stop::End;
    }

    const Char* data_;
    const qsizetype size_;
    qsizetype at_ = 0;
};

// UTF-16 and UTF-32 documents are looked at as characters; others as bytes, and again as characters when they
// declare an encoding that does not keep the markup characters as the single bytes that ASCII gives them.
bool isWide(const QByteArray& document)
{
    const auto byte = [&](qsizetype i) { return i < document.size() ? uchar(document[i]) : 0xFFu; };
    return (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) || byte(0) == 0 || byte(1) == 0;
}

// The encoding a document declares, and where its declaration ends: the reader reads what follows in that
// encoding, which may spell markup in bytes that are none in ASCII (UTF-7, EBCDIC). Read by hand, with no static
// pattern: a process without an application object flushes its settings from its exit handlers.
std::optional<std::pair<QByteArray, qsizetype>> declaredEncoding(const QByteArray& document)
{
    const qsizetype start = document.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype end = document.indexOf("?>", start);
    if (document.mid(start, 5) != "<?xml" || end < 0) {
        return std::nullopt;
    }
    const QByteArrayView declaration = QByteArrayView(document).sliced(start, end - start);
    const auto skipSpace = [&](qsizetype at) {
        while (at < declaration.size() && std::isspace(uchar(declaration[at]))) {
            ++at;
        }
        return at;
    };
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0) {
        return std::nullopt;
    }
    at = skipSpace(at + 8);
    if (at >= declaration.size() || declaration[at] != '=') {
        return std::nullopt;
    }
    at = skipSpace(at + 1);
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
        return std::nullopt;
    }
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    if (close < 0) {
        return std::nullopt;
    }
    return std::pair(declaration.sliced(at + 1, close - at - 1).toByteArray(), end + 2);
}

} // namespace

bool XmlInputRules::admits(const QByteArray& document)
{
    if (!isWide(document)) {
        if (!Scan<char>(document.constData(), document.size()).admits()) {
            return false;
        }
        const auto declared = declaredEncoding(document);
        const auto known = declared ? QStringConverter::encodingForName(declared->first.constData()) : std::nullopt;
        if (!declared || known == QStringConverter::Utf8 || known == QStringConverter::Latin1) {
            return true;
        }
        // Looked at again as the characters the reader will see.
        QStringDecoder decoder(declared->first.constData());
        if (!decoder.isValid()) {
            return false;
        }
        const QString text = decoder.decode(QByteArrayView(document).sliced(declared->second));
        return !decoder.hasError() && Scan<QChar>(text.constData(), text.size()).admits();
    }
    const auto encoding = QStringConverter::encodingForData(document, u'<');
    if (!encoding) {
        return false;
    }
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(document);
    if (decoder.hasError()) {
        return false;
    }
    return Scan<QChar>(text.constData(), text.size()).admits();
}

bool XmlInputRules::admitsDocumentType(const QXmlStreamReader& reader)
{
    return reader.entityDeclarations().isEmpty() && reader.notationDeclarations().isEmpty()
        && !reader.text().contains(u'[');
}

} // namespace platform
