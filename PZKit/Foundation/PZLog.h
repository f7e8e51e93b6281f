#pragma once

// The kit's log function: formats any values into one text (dictionaries and lists laid out over lines, byte
// buffers as JSON or UTF-8 where they hold it), marks it with a style and writes it to the system log. It writes
// nothing unless logging has been switched on (see __PZLog's debug mode). Callable from any thread.

#include "PZKit/Foundation/__PZLogStyle.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <source_location>

namespace pz {

// The two process-wide flags, both off at start: whether PZLog writes, and whether a line also names the
// calling function, line and file.
bool logEnabled();
void setLogEnabled(bool enabled);
bool logDetail();
void setLogDetail(bool detail);

void PZLog(
    const QVariantList& items, const __PZLogStyle& style, const QString& file, const QString& function, qint64 line);
// The caller's place filled in by the compiler.
void PZLog(const QVariantList& items, const __PZLogStyle& style = {},
    std::source_location location = std::source_location::current());

// The text PZLog writes for the items and style, before any detail is added.
QString PZLogText(const QVariantList& items, const __PZLogStyle& style);
// One top-level item as PZLog writes it.
QString PZLogFormat(const QVariant& item);
// The ordinary text description of a value (texts unquoted at the top, quoted inside collections).
QString PZLogDescription(const QVariant& value);

} // namespace pz
