#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include <QRegularExpression>

#include <utility>

namespace pz {

bool PZUpdateXMLParserDelegate::parse(const QByteArray& data)
{
    platform::XMLParser parser(data);
    parser.setDelegate(this);
    // A feed is a plain document: not even an external document type is taken.
    parser.setAcceptsDocumentType(false);
    return parser.parse();
}

void PZUpdateXMLParserDelegate::parserDidStartElement(
    platform::XMLParser&, std::string_view name, const platform::XMLAttributes&)
{
    parserDidStartElement(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

void PZUpdateXMLParserDelegate::parserFoundCharacters(platform::XMLParser&, std::string_view text)
{
    foundText(QByteArrayView(text.data(), qsizetype(text.size())));
}

void PZUpdateXMLParserDelegate::parserDidEndElement(platform::XMLParser&, std::string_view)
{
    // The name plays no part: the end of any element ends the current one.
    parserDidEndElement(QString());
}

void PZUpdateXMLParserDelegate::parserParseErrorOccurred(platform::XMLParser&, const QString& error)
{
    parserParseErrorOccurred(error);
}

void PZUpdateXMLParserDelegate::parserDidStartElement(const QString& elementName)
{
    commitText();
    currentElement_ = elementName;
}

void PZUpdateXMLParserDelegate::parserFoundCharacters(const QString& text)
{
    foundText(text.toUtf8());
}

void PZUpdateXMLParserDelegate::foundText(QByteArrayView text)
{
    if (!currentElement_ || !update_) {
        return;
    }
    // The parser may cut one element's text at comments, references or line ends: the pieces are joined (as
    // the UTF-8 the parser reports, decoded once) and the field takes them once, where the text ends.
    text_.append(text);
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
    const QString text = QString::fromUtf8(std::exchange(text_, QByteArray()));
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
