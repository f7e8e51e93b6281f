// defaults: a stand-in for the platform's "defaults" tool, reading only.
//   defaults read -g <key>          a value of the global domain
//   defaults read <domain> [<key>]  a value of a domain, or the whole domain
// The value goes to standard output as the platform's tool writes it (numbers in their shortest form, booleans
// as 1 or 0, text as is), followed by a line end. A missing domain or key: a message on standard error and
// status 1, as the platform's tool gives.

#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cstdio>

namespace {

void write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString quoted(const QString& text)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/$");
    bool bare = !text.isEmpty();
    for (QChar c : text)
        bare = bare && plain.contains(c);
    if (bare)
        return text;
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString describe(const QVariant& value, int level, bool nested)
{
    const QString indent(level * 4, u' ');
    if (value.metaType() == QMetaType::fromType<platform::PropertyListDate>()) {
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::QString:
        return nested ? quoted(value.toString()) : value.toString();
    case QMetaType::QByteArray:
        return u'{' + QStringLiteral("length = %1").arg(value.toByteArray().size()) + u'}';
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << indent + QStringLiteral("    ") + describe(item, level + 1, true);
        return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + u'\n' + indent + u')';
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QString out = QStringLiteral("{\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += indent + QStringLiteral("    ") + quoted(it.key()) + QStringLiteral(" = ")
                + describe(it.value(), level + 1, true) + QStringLiteral(";\n");
        return out + indent + u'}';
    }
    default:
        return value.toString();
    }
}

int usage()
{
    write(stderr, QStringLiteral("usage: defaults read [-g | <domain>] [<key>]\n"));
    return 255;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) != u"read" || arguments.size() < 2 || arguments.size() > 3)
        return usage();
    QString domain = arguments.value(1);
    const bool global = domain == u"-g" || domain == u"-globalDomain" || domain == u"NSGlobalDomain";
    if (global)
        domain = QString::fromLatin1(platform::UserDefaults::globalDomainName);
    const QVariantMap values = platform::UserDefaults::persistentDomainForName(domain);
    const QString owner = global ? QStringLiteral("kCFPreferencesAnyApplication") : domain;
    if (arguments.size() == 2) {
        if (values.isEmpty()) {
            write(stderr, QStringLiteral("\nDomain %1 does not exist\n").arg(owner));
            return 1;
        }
        write(stdout, describe(values, 0, false) + u'\n');
        return 0;
    }
    const QString key = arguments.value(2);
    if (!values.contains(key)) {
        write(stderr, QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist\n").arg(owner, key));
        return 1;
    }
    write(stdout, describe(values.value(key), 0, false) + u'\n');
    return 0;
}
