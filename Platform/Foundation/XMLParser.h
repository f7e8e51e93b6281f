#pragma once

// The platform's event-driven XML parser, on expat: reports elements and text to a delegate in document order,
// for the readers of outside XML (property lists, the update feed). Made for hostile input: no namespace
// processing, a document type that declares anything (or any document type, where the reader asks) is a parse
// error, and so is any entity that is not predefined; expat's own amplification limits hold, and the parser
// adds what expat does not bound: the depth of elements and the attributes of one element. The whole document
// is handed to expat at once, so a long token is never scanned again. Not thread-safe; one parse per object.

#include <QByteArray>
#include <QString>

#include <string_view>

namespace platform {

class XMLParser;

// One element's attributes, as the parser holds them during the start-element report.
class XMLAttributes {
public:
    explicit XMLAttributes(const char* const* pairs);
    int count() const { return count_; }
    std::string_view name(int i) const { return pairs_[2 * i]; }
    std::string_view value(int i) const { return pairs_[2 * i + 1]; }

private:
    const char* const* pairs_;
    int count_ = 0;
};

// Names and texts are UTF-8, valid for the report only. Text may come in several pieces.
class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartElement(XMLParser&, std::string_view elementName, const XMLAttributes&) { }
    virtual void parserFoundCharacters(XMLParser&, std::string_view text) { }
    virtual void parserDidEndElement(XMLParser&, std::string_view elementName) { }
    virtual void parserDidEndDocument(XMLParser&) { }
    virtual void parserParseErrorOccurred(XMLParser&, const QString& error) { }
};

class XMLParser {
public:
    // Deeper than any document we read; the attributes of one element are what ours need and a few more.
    static constexpr int defaultMaximumDepth = 600;
    static constexpr int defaultMaximumAttributes = 8;

    explicit XMLParser(QByteArray data);

    void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }
    // A document type that names an external one and declares nothing (the standard property-list one) is
    // taken unless this is false; one with an internal subset never is.
    void setAcceptsDocumentType(bool accepts) { acceptsDocumentType_ = accepts; }
    void setMaximumDepth(int depth) { maximumDepth_ = depth; }
    void setMaximumAttributes(int attributes) { maximumAttributes_ = attributes; }

    // True when the whole document was read and no delegate aborted; otherwise the delegate has been told.
    bool parse();
    // From a delegate's report: stops at once, as a parse error.
    void abortParsing();
    QString parserError() const { return error_; }

    // Internal to the expat callbacks.
    struct Callbacks;

private:
    bool run(const QByteArray& data, const char* encoding);
    void fail(const QString& error);

    QByteArray data_;
    XMLParserDelegate* delegate_ = nullptr;
    bool acceptsDocumentType_ = true;
    int maximumDepth_ = defaultMaximumDepth;
    int maximumAttributes_ = defaultMaximumAttributes;
    void* expat_ = nullptr;
    int depth_ = 0;
    QString error_;
    // The encoding a document declared that expat does not know itself.
    QByteArray unknownEncoding_;
};

} // namespace platform
