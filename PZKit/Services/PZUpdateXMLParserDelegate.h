#pragma once

// Reads the update-policy feed into a PZUpdateXMLModel, element by element, as the XML parser reports them:
// the six field elements may stand anywhere, other elements and text between elements are passed over, and
// text reported in pieces is joined within its element. The record is never cleared: a later feed overwrites
// only what it supplies, and after a parse error the record is gone for good. Main thread.

#include "PZKit/Services/PZUpdateXMLModel.h"
#include "Platform/Foundation/XMLParser.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pz {

class PZUpdateXMLParserDelegate : public platform::XMLParserDelegate {
public:
    // The record being filled; absent after a parse error.
    const std::optional<PZUpdateXMLModel>& update() const { return update_; }
    // The element whose text is being read; absent after an element ends.
    const std::optional<QString>& currentElement() const { return currentElement_; }

    // Parses the document with the platform's XML parser, reporting to the handlers below; false when the
    // document is not well-formed XML, has a document type, or passes the parser's limits (a parse error like
    // any other).
    bool parse(const QByteArray& data);

    void parserDidStartElement(platform::XMLParser&, std::string_view name, const platform::XMLAttributes&) override;
    void parserFoundCharacters(platform::XMLParser&, std::string_view text) override;
    void parserDidEndElement(platform::XMLParser&, std::string_view name) override;
    void parserParseErrorOccurred(platform::XMLParser&, const QString& error) override;

    void parserDidStartElement(const QString& elementName);
    void parserFoundCharacters(const QString& text);
    void parserDidEndElement(const QString& elementName);
    void parserDidEndDocument() { }
    void parserParseErrorOccurred(const QString& error);

    // "true" and "false"; a decimal integer is true unless 0; the empty and any other text are true.
    static bool booleanValue(const QString& text);

private:
    std::optional<PZUpdateXMLModel> update_ = PZUpdateXMLModel {};
    // Gives the text read since the current element began to its field.
    void commitText();

    std::optional<QString> currentElement_ = QString();
    void foundText(QByteArrayView text);

    QByteArray text_;
    bool hasText_ = false;
};

} // namespace pz
