#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include "Platform/Foundation/XmlInputRules.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <utility>

namespace pz {

bool PZUpdateXMLParserDelegate::parse(const QByteArray& data)
{
    // Refused before the reader runs: a document type that declares anything (each reference to a declared
    // entity would be expanded in full), or elements with more attributes than a feed has.
    if (!platform::XmlInputRules::admits(data)) {
        parserParseErrorOccurred(QStringLiteral("document not accepted"));
        return false;
    }
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A feed is a plain document: not even an external document type is taken.
            reader.raiseError(QStringLiteral("document type declarations are not accepted"));
            break;
        case QXmlStreamReader::StartElement:
            parserDidStartElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            parserFoundCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            parserDidEndElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::EndDocument:
            parserDidEndDocument();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        parserParseErrorOccurred(reader.errorString());
        return false;
    }
    return true;
}

void PZUpdateXMLParserDelegate::parserDidStartElement(const QString& elementName)
{
    commitText();
    currentElement_ = elementName;
}

void PZUpdateXMLParserDelegate::parserFoundCharacters(const QString& text)
{
    if (!currentElement_ || !update_) {
        return;
    }
    // The reader may cut one element's text at comments, entities or buffer ends: the pieces are joined and
    // the field takes them once, where the text ends.
    text_ += text;
    hasText_ = true;
}

void PZUpdateXMLParserDelegate::parserDidEndElement(const QString&)
{
    commitText();
    currentElement_.reset();
}

void PZUpdateXMLParserDelegate::commitText()
{
    const bool hasText = std::exchange(hasText_, false);
    const QString text = std::exchange(text_, QString());
    if (!hasText || !currentElement_ || !update_) {
        return;
    }
    const QString& name = *currentElement_;
    std::optional<QString>* field = nullptr;
    if (name == QLatin1String("Name")) {
        field = &update_->Name;
    } else if (name == QLatin1String("BundleId")) {
        field = &update_->BundleId;
    } else if (name == QLatin1String("MiniVersion")) {
        field = &update_->MiniVersion;
    } else if (name == QLatin1String("ExpiredOSVersion")) {
        field = &update_->ExpiredOSVersion;
    } else if (name == QLatin1String("ExpiredDate")) {
        field = &update_->ExpiredDate;
    } else if (name == QLatin1String("ForceUpdateToTheLatest")) {
        update_->ForceUpdateToTheLatest = booleanValue(text);
        return;
    } else {
        return;
    }
    *field = text;
}

void PZUpdateXMLParserDelegate::parserParseErrorOccurred(const QString&)
{
    update_.reset();
}

bool PZUpdateXMLParserDelegate::booleanValue(const QString& text)
{
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (integer.match(text).hasMatch()) {
        bool inRange = false;
        const qint64 value = text.toLongLong(&inRange);
        if (inRange) {
            return value != 0;
        }
    }
    return true;
}

} // namespace pz
