#pragma once

// Reading an HTTP response in pieces of one size, as a socket might hand them over, then closing unless the reader
// has finished first: what the reader came to, and whether it ever left input unread while asking for more.

#include "Platform/Foundation/HttpResponseReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <utility>

namespace testsupport {

struct HttpRead {
    platform::HttpResponseReader::Status end = platform::HttpResponseReader::Status::NeedMore;
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> fields;
    bool leftUnread = false;
};

inline HttpRead readHttpInPieces(QByteArrayView bytes, qsizetype piece)
{
    using Status = platform::HttpResponseReader::Status;
    platform::HttpResponseReader reader;
    HttpRead result;
    for (qsizetype at = 0; at < bytes.size() && result.end == Status::NeedMore; at += piece) {
        QByteArrayView input = bytes.sliced(at, std::min(piece, bytes.size() - at));
        Status status = Status::HeadEnded;
        while (status == Status::HeadEnded) {
            status = reader.read(input, result.body);
        }
        if (status == Status::NeedMore) {
            result.leftUnread = result.leftUnread || !input.isEmpty();
        } else {
            result.end = status;
        }
    }
    if (result.end == Status::NeedMore) {
        result.end = reader.close();
    }
    result.status = reader.statusCode();
    result.fields = reader.fields();
    return result;
}

} // namespace testsupport
