#pragma once
// The sign's face as a picture: every sign pixel a round LED with a gap around it, dark grey
// when off. Only the LEDs that changed since the last picture are drawn again, so a hold
// costs next to nothing and a full-screen effect costs one pass over the changed pixels.
#include <QImage>

#include <unordered_map>
#include <vector>

namespace signsim {

class LedPanel {
public:
    // scale: pixels per LED side (1 to 32).
    explicit LedPanel(int scale);

    int scale() const { return m_scale; }
    // Draws screen (Format_RGB32) into the panel; returns the rectangle of the panel picture
    // that changed (empty when nothing did).
    QRect update(const QImage& screen);
    const QImage& picture() const { return m_picture; }

    // The colour of an LED that is off.
    static constexpr QRgb kOff = 0xFF303030;

private:
    void drawLed(int x, int y, QRgb colour);

    // The LED of one colour, scale x scale pixels, drawn once and then copied.
    const std::vector<QRgb>& tile(QRgb colour);

    int m_scale;
    std::vector<int> m_mask; // scale x scale coverage 0..256 of the round LED
    std::unordered_map<QRgb, std::vector<QRgb>> m_tiles; // node-based: tiles never move
    QRgb m_lastColour = 0;
    const std::vector<QRgb>* m_lastTile = nullptr;
    QImage m_screen; // the screen last drawn
    QImage m_picture;
};

} // namespace signsim
