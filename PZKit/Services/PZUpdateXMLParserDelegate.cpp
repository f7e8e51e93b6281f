#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pz {

bool PZUpdateXMLParserDelegate::parse(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The feed is a plain document. A declared entity may be referenced over and over, each copy
            // expanded in full: the reader stops here, before any entity is used.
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
    currentElement_ = elementName;
    text_.clear();
}

void PZUpdateXMLParserDelegate::parserFoundCharacters(const QString& text)
{
    if (!currentElement_ || !update_) {
        return;
    }
    std::optional<QString>* field = nullptr;
    const QString& name = *currentElement_;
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
    } else if (name != QLatin1String("ForceUpdateToTheLatest")) {
        return;
    }
    // The reader may cut one element's text at comments, entities or buffer ends.
    text_ += text;
    if (field) {
        *field = text_;
    } else {
        update_->ForceUpdateToTheLatest = booleanValue(text_);
    }
}

void PZUpdateXMLParserDelegate::parserDidEndElement(const QString&)
{
    currentElement_.reset();
    text_.clear();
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
