#pragma once

// A window-server image (CGImage): 32-bit pixels, one word per pixel in host byte order with the opacity in
// the most significant byte (premultiplied ARGB), rows of bytesPerRow bytes that may be padded past width * 4.

#include <QByteArray>
#include <QImage>

namespace platform {

class WindowImage {
public:
    WindowImage() = default;
    // Copies a QImage into the window server's layout; rows padded to a multiple of `rowAlignment` bytes.
    static WindowImage fromImage(const QImage& image, int rowAlignment = 64);

    bool isNull() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    int bitsPerPixel() const { return 32; }
    const QByteArray& data() const { return data_; }
    quint32 pixel(int x, int y) const;

    // A deep copy as a QImage (ARGB32, premultiplied), the padding dropped.
    QImage toImage() const;

private:
    int width_ = 0;
    int height_ = 0;
    int bytesPerRow_ = 0;
    QByteArray data_;
};

} // namespace platform
