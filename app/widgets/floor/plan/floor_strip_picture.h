#pragma once

// The who's-in strip along the floor view's bottom. Its content is worked out each
// frame (cheap: texts, looks, colours); drawing it (the band, the title block's texts,
// the captions and tokens) costs more, so a kept image of the band is copied instead
// while the content stays the same. The copy is used only where it puts exactly the
// pixels a direct draw puts; otherwise the strip is drawn as it is.

#include "widgets/floor/plan/floor_token_painter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// The strip's label block.
inline constexpr double kStripLabelWidth = 160;
inline constexpr double kStripLabelHeight = 64;

struct FloorStripCaption {
    QString text;
    QColor colour;

    friend bool operator==(const FloorStripCaption&, const FloorStripCaption&) = default;
};

struct FloorStripToken {
    FloorTokenLook look;
    QPointF top;
    std::optional<FloorStripCaption> caption;

    friend bool operator==(const FloorStripToken&, const FloorStripToken&) = default;
};

// Everything the strip's drawing reads.
struct FloorStripContent {
    QSize size;
    double dpr = 1;
    QColor row;
    QColor line;
    int lineHeight = 1;
    QColor ink;
    QColor mutedText;
    QColor faintText;
    QFont titleFont;
    QFont subFont;
    QFont nobodyFont;
    QFont captionFont;
    QString title;
    QString subtitle;
    bool nobody = false;
    QList<FloorStripToken> tokens;
    // Only while a strip token is lit: the others do not read it.
    std::optional<double> glowValue;

    friend bool operator==(const FloorStripContent&, const FloorStripContent&) = default;
};

// Draws the strip as it is.
void paintFloorStrip(QPainter& painter, const FloorStripContent& content, GlowPixmaps& glows);

// Whether a copy of the band puts the same pixels as drawing it on `painter`: the band
// opaque, on whole device pixels and clear of the frame's top corners, no halo reaching
// above it, a plain painter.
bool floorStripKeepable(const QPainter& painter, const FloorStripContent& content);

class FloorStripPicture {
public:
    // Paints the strip, from the kept image when the content is the one it holds.
    void paint(QPainter& painter, const FloorStripContent& content, GlowPixmaps& glows);
    void clear();
    // How often the strip was drawn (into the image or directly); tests count it.
    int draws() const { return _draws; }
    bool holds(const FloorStripContent& content) const { return _content && *_content == content; }

private:
    std::optional<FloorStripContent> _content;
    QImage _image;
    int _draws = 0;
};

}  // namespace corvane::widgets::floor
