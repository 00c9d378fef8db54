/*
 * Draws the floor plan's person tokens in two steps. tokenLook settles every text, colour and flag
 * from the presence, the room states and the current time; paintToken then works from that look
 * and a glow value, without going back to the data. Blurred glows are costly, so GlowPixmaps keeps
 * them as tinted sprites, and fonts are kept in a static map. tokenPaintBounds tells callers how
 * far a token can paint, so its reach must grow with anything paintToken draws farther out.
 */
#include "widgets/floor/plan/floor_token_painter.h"

#include "models/people/presence_map.h"
#include "models/rooms/room_state.h"
#include "ui/shadow_pixmap.h"
#include "widgets/floor/floor_clocks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

using models::Presence;

namespace {

// Each size and weight is built once. The key packs both into one number: 10 px at weight 600
// gives 10600, so weights must stay below 1000 to keep sizes apart.
const QFont& tokenFont(int pixelSize, QFont::Weight weight) {
    static QHash<int, QFont> fonts;
    const int key = pixelSize * 1000 + int(weight);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        QFont f;
        f.setPixelSize(pixelSize);
        f.setWeight(weight);
        it = fonts.insert(key, f);
    }
    return *it;
}

// The first button with the id wins. An unknown id gives no tone, and the callers then fall back
// to the card face colour.
std::optional<QColor> toneOf(const FloorColors& c, const QList<models::RoomStateButton>& buttons, const QString& id) {
    for (const auto& b : buttons)
        if (b.id() == id) return c.tones.toneAt(b.tone());
    return std::nullopt;
}

}  // namespace

// The context's colours and data are dereferenced unchecked, so both must be set. Without
// `remaining` there is no countdown and the token can't be overdue.
FloorTokenLook tokenLook(const FloorTokenContext& ctx, const Presence& person, bool lit,
                         std::optional<std::chrono::microseconds> remaining, bool lifted, bool rippling) {
    const FloorColors& c = *ctx.colors;
    const FloorViewData& data = *ctx.data;
    FloorTokenLook look;
    look.key = person.key();
    look.lifted = lifted;
    look.lit = lit;
    look.rippling = rippling;
    look.face = c.cardFace;
    look.liftShadow = c.border;
    // A lifted token is never stale, so it keeps full opacity while it is held.
    look.stale = !lifted && models::staffPlaceStale(person, ctx.now);
    // Less than a millisecond left counts as overdue, and so does a negative rest: 999 µs is
    // overdue, 1000 µs is not.
    look.overdue = remaining && remaining->count() < 1000;
    look.opacity = look.stale ? kFadedOpacity : 1.0;
    look.tagFill = look.overdue ? c.emergency : c.row;
    look.tagText = c.ink;
    look.numberFill = c.cardInk;
    look.numberText = c.cardFace;
    look.badgeText = c.cardFace;
    look.staff = person.isStaff();
    if (!look.staff) {
        look.tag = elapsedClock(person.movedAt(), ctx.now);
        // Whole minutes, rounded down: 119 seconds count as 1. The warning limit is tested first,
        // so a person past both limits gets the warning colour.
        const qint64 minutes = (ctx.now.micros() - person.movedAt().micros()) / 60000000;
        if (minutes >= kWarningMinutes)
            look.tagText = c.warning;
        else if (minutes >= kAttentionMinutes)
            look.tagText = c.attention;
        const std::optional<QColor> tone =
            person.state() ? toneOf(c, data.patientButtons, *person.state()) : std::nullopt;
        look.border = tone.value_or(c.cardFace);
        look.borderWidth = 2;
        look.badge = person.stateWords();
        // The countdown only extends a badge that has words; time remaining alone doesn't create
        // one.
        if (!look.badge.isEmpty() && remaining) look.badge += u' ' + models::countdownText(*remaining);
        look.badgeBorder = tone.value_or(c.cardFace);
        look.number = person.display();
    } else {
        look.monogram = models::staffMonogram(person.name());
        const QList<models::RoomStateButton> buttons =
            data.stateButtonsFor ? data.stateButtonsFor(person.name()) : QList<models::RoomStateButton>{};
        // Room states are looked up by the staff member's name, and the entry's id is matched
        // against that person's own buttons. Without an entry the border is the card face colour
        // and the tag falls back to the name.
        const auto entry = data.roomStates.constFind(person.name());
        const bool hasEntry = entry != data.roomStates.constEnd();
        look.border = (hasEntry ? toneOf(c, buttons, entry->stateId()) : std::nullopt).value_or(c.cardFace);
        look.borderWidth = 3;
        // Staleness outranks the room state: an old sighting shows how long ago it was, even where
        // an entry has a label.
        if (look.stale)
            look.tag = QStringLiteral("seen ") + models::seenAgo(person, ctx.now);
        else if (hasEntry)
            look.tag = entry->labelIn(buttons);
        else
            look.tag = person.name();
    }
    // This must follow both branches, because it overwrites the tag colour set by the minute
    // limits and the badge border set by the state's tone.
    if (look.overdue) {
        look.tagText = c.emergencyText;
        look.badgeFill = c.emergency;
        look.badgeBorder = c.emergencyText;
    } else {
        look.badgeFill = c.cardInk;
    }
    look.fill = look.overdue ? c.emergency : look.staff ? ctx.staffColour : ctx.patientColour;
    look.glow = look.overdue ? c.emergency : c.incoming;
    return look;
}

// `top` is the middle of the circle's upper edge, not a corner. With the radii given below, the
// halo reaches 72 and the ripple 62, so a lit token gets 72 + 4 = 76 to each side.
QRectF tokenPaintBounds(QPointF top, bool lit) {
    // Lit: the halo's blurred image (radius 28 and a 24 blur's 44) reaches farthest, past the
    // ripple's outer ring (3 × 20 and its stroke); unlit: the tag, badge and number tag.
    const double haloReach = kCircle / 2 + 8 + ui::blurExtent(24);
    const double reach = lit ? std::max(haloReach, 3.0 * kRippleBase + 2) + 4 : kTokenWidth;
    const QPointF centre(top.x(), top.y() + kCircle / 2);
    // The second height puts the bottom kTokenHeight below the circle's centre, half a circle past
    // the token's own box, so the tag and badge are covered even when the reach is small.
    return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, std::max(2 * reach, kTokenHeight + reach));
}

namespace {

// A blurred circle of radius `r` and its colour, `scale` device pixels a plan unit, centred in its square.
QImage glowSprite(const QColor& colour, double r, double blur, double scale) {
    // The side leaves room for the blur on both sides: radius 28 with an extent of 44 makes 144
    // pixels at scale 1 and 216 at 1.5. It is at least one pixel, so the image is never empty.
    const int side = std::max(1, int(std::ceil(2 * (r + ui::blurExtent(blur)) * scale)));
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
        mp.drawEllipse(QPointF(side / 2.0, side / 2.0), r * scale, r * scale);
    }
    ui::blurAlpha(mask, ui::blurSigma(blur) * scale);
    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tp(&tinted);
        tp.drawImage(0, 0, mask);
        // SourceIn keeps the blurred mask's alpha and replaces its colour. The fill is opaque
        // because paintCircle applies the colour's own alpha when drawing; using it here too would
        // apply it twice.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor solid = colour;
        solid.setAlpha(255);
        tp.fillRect(tinted.rect(), solid);
    }
    return tinted;
}

}  // namespace

void GlowPixmaps::paintCircle(QPainter& p, QPointF centre, double radius, const QColor& colour, double blur,
                              double spread, double opacity) {
    const double r = radius + spread;
    // Under a plain scale the sprite is made at the device's scale and copied unscaled to a
    // whole device pixel, in bands too short for Qt to hand to its threads; past kGlowSpriteScale
    // it is kept at the device's pixel ratio and drawn scaled.
    const std::optional<double> copyScale = deviceCopyScale(p);
    const double made = copyScale ? *copyScale : (p.device() ? p.device()->devicePixelRatioF() : 1.0);
    // The scale is part of the key, so a sprite made for one zoom or screen isn't reused at
    // another. Radius and spread count only as their sum: 20 + 8 finds the same sprite as 28 + 0.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(colour.rgba()).arg(r).arg(blur).arg(made);
    auto it = _images.find(key);
    if (it == _images.end()) {
        // A full cache is emptied before the insert, which keeps it bounded and leaves the new
        // iterator valid.
        if (_images.size() >= kMaxEntries) _images.clear();
        it = _images.insert(key, glowSprite(colour, r, blur, made));
    }
    const QImage& sprite = *it;
    p.save();
    // Multiplied into the painter's opacity, so the glows of a faded token fade with it.
    p.setOpacity(p.opacity() * opacity * colour.alphaF());
    if (copyScale) {
        copyCentred(p, centre, sprite);
    } else {
        const double half = r + ui::blurExtent(blur);
        p.drawImage(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half), sprite);
    }
    p.restore();
}

// Draws from back to front: ripple, halo, shadow or tight glow, circle with its figure or
// monogram, name tag, badge. The painter's state is restored at the end.
void paintToken(QPainter& p, const FloorTokenLook& look, QPointF top, std::optional<double> glowValue,
                GlowPixmaps& glows) {
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    const QFont& tagFont = tokenFont(10, QFont::DemiBold);
    const QFont& badgeFont = tokenFont(10, QFont::ExtraBold);
    const QFontMetricsF tagMetrics(tagFont);
    const QFontMetricsF badgeMetrics(badgeFont);
    const double tagH = 15;
    const double tagW = std::min(64.0, tagMetrics.horizontalAdvance(look.tag) + 10);
    const double badgeW = look.badge.isEmpty() ? 0 : std::min(76.0, badgeMetrics.horizontalAdvance(look.badge) + 10);
    const double columnH = kCircle + 3 + tagH + (look.badge.isEmpty() ? 0 : 2 + tagH);
    const double columnW = std::max({kCircle, tagW, badgeW});
    // The whole token shrinks evenly when its column is too wide or tall for the token box, and
    // never grows. With a 40 px circle the column is 58 high, or 75 with a badge.
    const double fit = std::min({1.0, kTokenWidth / columnW, kTokenHeight / columnH});
    p.translate(top);
    p.scale(fit, fit);
    const QPointF centre(0, kCircle / 2);
    // Ripple, halo and circle, scaled together when lifted.
    p.save();
    if (look.lifted) {
        p.translate(centre);
        p.scale(kLiftScale, kLiftScale);
        p.translate(-centre);
    }
    // When the kept ripples can't serve this painter and paint returns false, the rings are drawn
    // as shapes instead.
    if (look.lit && look.rippling && glowValue && !glows.ripples().paint(p, centre, look.glow, *glowValue))
        paintRippleShapes(p, centre, look.glow, *glowValue);
    // The glow value moves the halo between 0.55 at 0 and 1.0 at 1; without a value it is at full
    // strength. A lifted token has no halo, and below its shadow takes the place of the tight
    // glow.
    if (look.lit && !look.lifted)
        glows.paintCircle(p, centre, kCircle / 2, look.glow, 24, 8, glowValue ? 0.55 + 0.45 * *glowValue : 1.0);
    if (look.lifted)
        glows.paintCircle(p, centre + QPointF(0, 6), kCircle / 2, look.liftShadow, 12, 0, 1.0);
    else if (look.lit)
        glows.paintCircle(p, centre, kCircle / 2, look.glow, 2, 2, 1.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look.border, look.borderWidth));
    p.setBrush(look.fill);
    // The radius gives up half the border, so the outer edge stays at kCircle / 2 for both border
    // widths.
    const double r = kCircle / 2 - look.borderWidth / 2;
    p.drawEllipse(centre, r, r);
    if (look.staff) {
        p.setFont(tokenFont(13, QFont::ExtraBold));
        p.setPen(look.face);
        p.drawText(QRectF(-kCircle / 2, 0, kCircle, kCircle), Qt::AlignCenter, look.monogram);
    } else {
        // A person figure, 20 px: head and shoulders.
        p.setPen(Qt::NoPen);
        p.setBrush(look.face);
        p.drawEllipse(QPointF(0, 14.5), 4.2, 4.2);
        QPainterPath shoulders;
        shoulders.moveTo(-7.5, 29);
        shoulders.cubicTo(-7.5, 21, 7.5, 21, 7.5, 29);
        shoulders.closeSubpath();
        p.drawPath(shoulders);
        // The number tag on the circle's lower right.
        const QFont& numberFont = tokenFont(10, QFont::ExtraBold);
        const QFontMetricsF nm(numberFont);
        // At the least width of 18 the 9 px corners make the tag a full circle. The text gets 8 px
        // less than the width against the 10 added, so numbers are cut only once the 56 limit
        // applies.
        const double w = std::clamp(nm.horizontalAdvance(look.number) + 10, 18.0, 56.0);
        const QRectF tag(-kCircle / 2 + 20, kCircle + 7 - 18, w, 18);
        p.setPen(QPen(look.face, 1.5));
        p.setBrush(look.numberFill);
        p.drawRoundedRect(tag, 9, 9);
        p.setFont(numberFont);
        p.setPen(look.numberText);
        p.drawText(tag.adjusted(4, 0, -4, 0), Qt::AlignCenter, nm.elidedText(look.number, Qt::ElideRight, w - 8));
    }
    // Ends the lift's scaling here, so the name tag and badge keep their size and place when the
    // token is lifted.
    p.restore();
    // Name tag, then the state badge.
    const QRectF tagRect(-tagW / 2, kCircle + 3, tagW, tagH);
    p.setPen(Qt::NoPen);
    p.setBrush(look.tagFill);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(tagRect, 7, 7);
    p.setFont(tagFont);
    p.setPen(look.tagText);
    p.drawText(tagRect.adjusted(5, 0, -5, 0), Qt::AlignCenter,
               tagMetrics.elidedText(look.tag, Qt::ElideRight, tagRect.width() - 10));
    if (!look.badge.isEmpty()) {
        const QRectF badgeRect(-badgeW / 2, tagRect.bottom() + 2, badgeW, tagH);
        p.setPen(QPen(look.badgeBorder, 1.5));
        p.setBrush(look.badgeFill);
        p.drawRoundedRect(badgeRect, 7, 7);
        const double textW = badgeMetrics.horizontalAdvance(look.badge);
        const double room = badgeRect.width() - 10;
        p.save();
        p.setFont(badgeFont);
        p.setPen(look.badgeText);
        // Scaled down to fit rather than cut.
        if (textW > room && textW > 0) {
            // For example, a 132 px text in the 66 px left by the widest badge is drawn at 0.5.
            // The text box's height is divided by the same factor, so it still fills the badge's
            // 15 px and stays centred.
            const double s = room / textW;
            p.translate(badgeRect.center());
            p.scale(s, s);
            p.drawText(QRectF(-textW / 2, -tagH / (2 * s), textW, tagH / s), Qt::AlignCenter, look.badge);
        } else {
            p.drawText(badgeRect, Qt::AlignCenter, look.badge);
        }
        p.restore();
    }
    p.restore();
}

}  // namespace corvane::widgets::floor
