#pragma once

// The header icons of the This device only tab: no icon font is shipped, so
// each is a few strokes drawn in the colour it is given.

#include <QColor>
#include <QWidget>

namespace corvane::screens::setup {

enum class DeviceGlyph {
    sliders,
    eyeOff,
    sun,
    bell,
    stack,
    arrowsIn,
    textSize,
    musicNote,
    palette,
    dashboard,
    move,
    speaker,
    tune,
};

void paintDeviceGlyph(QPainter& painter, DeviceGlyph glyph, const QRectF& box, const QColor& color);

// A square icon in the theme's ink colour.
class DeviceGlyphView final : public QWidget {
    Q_OBJECT

public:
    DeviceGlyphView(DeviceGlyph glyph, int size, QWidget* parent = nullptr);
    DeviceGlyph glyph() const { return _glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeviceGlyph _glyph;
};

}  // namespace corvane::screens::setup
