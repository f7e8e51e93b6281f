#pragma once

// The one check every XML reader of outside input makes before QXmlStreamReader sees the document, and again
// at its document type: nothing may be declared (a declared entity can be referenced over and over, each copy
// expanded in full), no element may carry more than a few attributes (the stream reader compares each
// attribute with every earlier one of its element), nor stand very deep (it looks each name up among the
// namespaces of every element around it). The pre-scan is one linear pass over the bytes.

#include <QByteArray>

class QXmlStreamReader;

namespace platform {

class XmlInputRules {
public:
    // Our documents (property lists, the update feed) need one attribute at most; a few are let through.
    static constexpr int maximumAttributes = 8;
    // Deeper than any of our documents; the namespaces in scope, looked up for every name, stay few.
    static constexpr int maximumDepth = 600;

    // False when the document declares anything (a document type with an internal subset, or a declaration
    // outside one), an element has more than maximumAttributes attributes or stands deeper than maximumDepth.
    static bool admits(const QByteArray& document);
    // At the reader's DTD token: true when that document type declares no entity and no notation.
    static bool admitsDocumentType(const QXmlStreamReader& reader);
};

} // namespace platform
