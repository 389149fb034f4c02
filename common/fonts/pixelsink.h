#pragma once
// The surface the font renderers draw on: a plane of pixel values addressed by column and
// row. What a pixel value means is the sink's business (an RGB332 byte for the player's text
// layer, a QRgb for pictures), so one drawing routine serves every program and the tests.
#include <QImage>
#include <QtGlobal>

#include <cstdint>

namespace fonts {

class PixelSink {
public:
    virtual ~PixelSink() = default;
    // Size of the plane in pixels; renderers drop pixels outside it.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The value at (x, y), which lies inside the plane.
    virtual quint32 pixel(int x, int y) const = 0;
    // Stores value at (x, y), which lies inside the plane.
    virtual void setPixel(int x, int y, quint32 value) = 0;

    // True when (x, y) lies inside the plane.
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
};

// A plane of one byte per pixel held by the caller (the player's 512 x 256 RGB332 text
// layer); stride is the distance in bytes from one row to the next.
class BytePlaneSink : public PixelSink {
public:
    // The caller keeps data alive and at least stride * height bytes long.
    BytePlaneSink(std::uint8_t* data, int width, int height, int stride)
        : m_data(data), m_width(width), m_height(height), m_stride(stride) {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    quint32 pixel(int x, int y) const override { return m_data[y * m_stride + x]; }
    void setPixel(int x, int y, quint32 value) override {
        m_data[y * m_stride + x] = static_cast<std::uint8_t>(value);
    }

private:
    std::uint8_t* m_data;
    int m_width;
    int m_height;
    int m_stride;
};

// A QImage in a 32-bit format; pixel values are QRgb (0xAARRGGBB).
class ImageSink : public PixelSink {
public:
    // image must outlive the sink and be in Format_RGB32 or Format_ARGB32.
    explicit ImageSink(QImage& image) : m_image(image) {}

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    quint32 pixel(int x, int y) const override {
        return reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x];
    }
    void setPixel(int x, int y, quint32 value) override {
        reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = value;
    }

private:
    QImage& m_image;
};

} // namespace fonts
