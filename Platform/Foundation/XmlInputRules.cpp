#include "Platform/Foundation/XmlInputRules.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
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

// UTF-16 and UTF-32 documents are looked at as characters; every other encoding the reader takes keeps the
// markup characters as single bytes that no other character uses.
bool isWide(const QByteArray& document)
{
    const auto byte = [&](qsizetype i) { return i < document.size() ? uchar(document[i]) : 0xFFu; };
    return (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) || byte(0) == 0 || byte(1) == 0;
}

} // namespace

bool XmlInputRules::admits(const QByteArray& document)
{
    if (!isWide(document)) {
        return Scan<char>(document.constData(), document.size()).admits();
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
