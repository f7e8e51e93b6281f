#include "Platform/Desktop/WindowImage.h"

#include <cstring>

namespace platform {

WindowImage WindowImage::fromImage(const QImage& source, int rowAlignment)
{
    WindowImage result;
    if (source.isNull()) {
        return result;
    }
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int alignment = rowAlignment > 4 ? rowAlignment : 4;
    result.width_ = image.width();
    result.height_ = image.height();
    result.bytesPerRow_ = (image.width() * 4 + alignment - 1) / alignment * alignment;
    // Every byte is written below, so the buffer starts uninitialised: clearing a full-screen picture first
    // doubled the cost of a capture.
    result.data_ = QByteArray(qsizetype(result.bytesPerRow_) * result.height_, Qt::Uninitialized);
    const size_t rowBytes = size_t(result.width_) * 4;
    const size_t padding = size_t(result.bytesPerRow_) - rowBytes;
    for (int y = 0; y < result.height_; ++y) {
        char* row = result.data_.data() + qsizetype(y) * result.bytesPerRow_;
        std::memcpy(row, image.constScanLine(y), rowBytes);
        std::memset(row + rowBytes, 0, padding);
    }
    return result;
}

quint32 WindowImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    quint32 word = 0;
    std::memcpy(&word, data_.constData() + qsizetype(y) * bytesPerRow_ + qsizetype(x) * 4, 4);
    return word;
}

QImage WindowImage::toImage() const
{
    if (isNull()) {
        return {};
    }
    QImage image(width_, height_, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(image.scanLine(y), data_.constData() + qsizetype(y) * bytesPerRow_, size_t(width_) * 4);
    }
    return image;
}

} // namespace platform
