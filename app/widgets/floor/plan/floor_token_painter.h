#pragma once

// One person on the plan: a circle (monogram for staff, a figure for patients)
// with its name tag, state badge and number tag, faded when stale, lifted while
// dragged, and glowing with a halo and ripple when lit. What a token shows is
// worked out by `tokenLook` (pure); `paintToken` draws it. Soft halos and
// shadows are blurred once and kept as pixmaps; the pulse only draws them.

#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/ripple_sprites.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// A token fits a 64 × 76 box whose top centre is its anchor.
inline constexpr double kTokenWidth = 64;
inline constexpr double kTokenHeight = 76;
inline constexpr double kCircle = 40;
inline constexpr double kLiftScale = 1.15;
inline constexpr double kFadedOpacity = 0.45;
// A patient's tag turns to the attention colour after 8 minutes in place, the warning colour after 15.
inline constexpr int kAttentionMinutes = 8;
inline constexpr int kWarningMinutes = 15;

struct FloorTokenLook {
    QString key;
    bool staff = false;
    QString monogram;
    QColor fill;
    QColor border;
    double borderWidth = 2;
    QString tag;
    QColor tagText;
    QColor tagFill;
    QString badge;
    QColor badgeFill;
    QColor badgeBorder;
    QColor badgeText;
    QString number;  // patients: the name or "#7"
    QColor numberFill;
    QColor numberText;
    QColor face;
    QColor glow;
    QColor liftShadow;
    bool lifted = false;
    bool lit = false;
    bool rippling = false;
    bool overdue = false;
    bool stale = false;
    double opacity = 1.0;

    friend bool operator==(const FloorTokenLook&, const FloorTokenLook&) = default;
};

struct FloorTokenContext {
    const FloorViewData* data = nullptr;
    const FloorColors* colors = nullptr;
    QColor patientColour;
    QColor staffColour;
    models::Timestamp now;
};

FloorTokenLook tokenLook(const FloorTokenContext& context, const models::Presence& person, bool lit,
                         std::optional<std::chrono::microseconds> remaining, bool lifted, bool rippling);

// The area a token may paint around its anchor, halo and ripple included.
QRectF tokenPaintBounds(QPointF top, bool lit);

// Coloured soft shadows of circles, blurred once per colour, size and blur.
class GlowPixmaps {
public:
    void paintCircle(QPainter& painter, QPointF centre, double radius, const QColor& colour, double blur, double spread,
                     double opacity);
    int size() const { return int(_images.size()); }
    // The kept looks of the ripple's rings.
    RippleSprites& ripples() { return _ripples; }

private:
    static constexpr int kMaxEntries = 32;
    QHash<QString, QImage> _images;
    RippleSprites _ripples;
};

// Paints the token with its top centre at `top`; `glowValue` is the glow
// controller's value (0..1), or none when it stands.
void paintToken(QPainter& painter, const FloorTokenLook& look, QPointF top, std::optional<double> glowValue,
                GlowPixmaps& glows);

}  // namespace corvane::widgets::floor
