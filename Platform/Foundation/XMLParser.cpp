#include "Platform/Foundation/XMLParser.h"

#include <QStringDecoder>

#include <climits>

// Debian's expat is built with DTD support (it reports XML_DTD among its features); its header declares the
// amplification limits only when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

namespace platform {

namespace {

// Nothing may be declared, so nothing can expand; expat's own limits hold all the same, at its defaults (lower
// ones count predefined references as growth and refuse plain documents).
constexpr float maximumAmplification = 100.0f;
constexpr unsigned long long amplificationThreshold = 8 * 1024 * 1024;

XML_Parser expat(void* handle)
{
    return static_cast<XML_Parser>(handle);
}

} // namespace

XMLAttributes::XMLAttributes(const char* const* pairs)
    : pairs_(pairs)
{
    while (pairs_[2 * count_]) {
        ++count_;
    }
}

struct XMLParser::Callbacks {
    static XMLParser& of(void* data) { return *static_cast<XMLParser*>(data); }

    // Expat may still report an element's end after the parse was stopped; the delegate hears nothing more.
    static XMLParserDelegate* delegate(XMLParser& parser)
    {
        return parser.error_.isEmpty() ? parser.delegate_ : nullptr;
    }

    static void startElement(void* data, const XML_Char* name, const XML_Char** pairs)
    {
        XMLParser& parser = of(data);
        const XMLAttributes attributes(pairs);
        if (++parser.depth_ > parser.maximumDepth_) {
            return parser.fail(QStringLiteral("elements nested too deep"));
        }
        if (attributes.count() > parser.maximumAttributes_) {
            return parser.fail(QStringLiteral("too many attributes"));
        }
        if (XMLParserDelegate* to = delegate(parser)) {
            to->parserDidStartElement(parser, name, attributes);
        }
    }

    static void endElement(void* data, const XML_Char* name)
    {
        XMLParser& parser = of(data);
        --parser.depth_;
        if (XMLParserDelegate* to = delegate(parser)) {
            to->parserDidEndElement(parser, name);
        }
    }

    static void characters(void* data, const XML_Char* text, int length)
    {
        XMLParser& parser = of(data);
        if (XMLParserDelegate* to = delegate(parser)) {
            to->parserFoundCharacters(parser, std::string_view(text, size_t(length)));
        }
    }

    // A CDATA section is text even when empty: the delegate hears an empty piece at its start.
    static void startCdata(void* data)
    {
        XMLParser& parser = of(data);
        if (XMLParserDelegate* to = delegate(parser)) {
            to->parserFoundCharacters(parser, std::string_view());
        }
    }

    static void startDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int hasInternalSubset)
    {
        XMLParser& parser = of(data);
        if (hasInternalSubset || !parser.acceptsDocumentType_) {
            parser.fail(QStringLiteral("document type not accepted"));
        }
    }

    // Declarations stand only in an internal subset, refused at its start; these hold if one got this far.
    static void entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
        const XML_Char*, const XML_Char*)
    {
        of(data).fail(QStringLiteral("entity declarations are not accepted"));
    }

    static void element(void* data, const XML_Char*, XML_Content* model)
    {
        XMLParser& parser = of(data);
        XML_FreeContentModel(expat(parser.expat_), model);
        parser.fail(QStringLiteral("element declarations are not accepted"));
    }

    static void attributeList(void* data, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of(data).fail(QStringLiteral("attribute declarations are not accepted"));
    }

    static void notation(void* data, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of(data).fail(QStringLiteral("notation declarations are not accepted"));
    }

    // A reference to an entity nobody declared, which expat passes over after an external document type.
    static void skippedEntity(void* data, const XML_Char*, int) { of(data).fail(QStringLiteral("undeclared entity")); }

    static int unknownEncoding(void* data, const XML_Char* name, XML_Encoding*)
    {
        of(data).unknownEncoding_ = name;
        return XML_STATUS_ERROR;
    }
};

XMLParser::XMLParser(QByteArray data)
    : data_(std::move(data))
{
}

void XMLParser::abortParsing()
{
    fail(QStringLiteral("aborted"));
}

void XMLParser::fail(const QString& error)
{
    if (error_.isEmpty()) {
        error_ = error;
    }
    if (expat_) {
        XML_StopParser(expat(expat_), XML_FALSE);
    }
}

bool XMLParser::parse()
{
    bool read = run(data_, nullptr);
    if (!read && !unknownEncoding_.isEmpty() && error_.isEmpty()) {
        // An encoding expat does not know: the declaration as expat read it, the rest decoded here, and the
        // whole read again as UTF-8. The decoded text is at most three bytes for each byte of the document.
        QStringDecoder decoder(unknownEncoding_.constData());
        const qsizetype end = data_.indexOf("?>");
        if (decoder.isValid() && end >= 0) {
            const QString rest = decoder.decode(QByteArrayView(data_).sliced(end + 2));
            if (!decoder.hasError()) {
                read = run(data_.left(end + 2) + rest.toUtf8(), "UTF-8");
            }
        }
        if (!read && error_.isEmpty()) {
            error_ = QStringLiteral("unknown encoding");
        }
    }
    if (!read) {
        if (delegate_) {
            delegate_->parserParseErrorOccurred(*this, error_);
        }
        return false;
    }
    if (delegate_) {
        delegate_->parserDidEndDocument(*this);
    }
    return true;
}

bool XMLParser::run(const QByteArray& data, const char* encoding)
{
    if (data.size() > INT_MAX) {
        error_ = QStringLiteral("document too large");
        return false;
    }
    // Without namespace processing: a name is what the document spells, a declaration an attribute like any.
    const XML_Parser parser = XML_ParserCreate(encoding);
    if (!parser) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    expat_ = parser;
    depth_ = 0;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, Callbacks::startElement, Callbacks::endElement);
    XML_SetCharacterDataHandler(parser, Callbacks::characters);
    XML_SetStartCdataSectionHandler(parser, Callbacks::startCdata);
    XML_SetStartDoctypeDeclHandler(parser, Callbacks::startDocumentType);
    XML_SetEntityDeclHandler(parser, Callbacks::entity);
    XML_SetElementDeclHandler(parser, Callbacks::element);
    XML_SetAttlistDeclHandler(parser, Callbacks::attributeList);
    XML_SetNotationDeclHandler(parser, Callbacks::notation);
    XML_SetSkippedEntityHandler(parser, Callbacks::skippedEntity);
    XML_SetUnknownEncodingHandler(parser, Callbacks::unknownEncoding, this);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, maximumAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, amplificationThreshold);

    const bool read = XML_Parse(parser, data.constData(), int(data.size()), XML_TRUE) == XML_STATUS_OK;
    if (!read && error_.isEmpty() && XML_GetErrorCode(parser) != XML_ERROR_UNKNOWN_ENCODING) {
        error_ = QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser)));
    }
    expat_ = nullptr;
    XML_ParserFree(parser);
    return read && error_.isEmpty();
}

} // namespace platform
