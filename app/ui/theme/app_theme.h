#pragma once

// The constant themes of the four theme packs: button styles, surface and text
// colours, card colours, status colours and room-state tones. Colours are the
// source of truth; the toolkit palette is derived from them.

#include "models/core/shared_record.h"
#include "models/layout/packs.h"
#include "ui/theme/theme_packs.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>

namespace corvane::ui {

struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
};

struct TextShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// One shadow layer between rest (t = 0) and fully pressed (t = 1).
struct CorvShadow {
    double alphaRest;
    double alphaPressed;
    double offsetRest;  // downward
    double offsetPressed;
    double blurRest;
    double blurPressed;
    double spreadRest;

    // Black, with every value moved linearly toward its pressed value; the
    // spread shrinks to nothing.
    BoxShadow at(double t) const;
};

// The same finish in every style of every pack.
struct ButtonFinish {
    double radius = 9.0;
    double sheen = 0.27;  // white sheen over the upper half at rest
    double pressTravel = 4.0;
    double pressShrink = 0.02;
    double pressDarken = 0.12;  // how far the face moves toward pressTint
    QColor pressTint = QColor(0, 0, 0);
    std::array<CorvShadow, 2> shadows = {CorvShadow{0.38, 0.19, 5.0, 2.0, 12.0, 6.0, 1.0},
                                         CorvShadow{0.2, 0.1, 2.0, 1.0, 5.0, 3.0, 0.0}};
    TextShadow labelShadow = {QColor(0, 0, 0, 115), QPointF(0, -1), 0};  // black at 45 %
};

struct CorvButtonStyle {
    QColor top;  // face gradient, top to bottom
    QColor bottom;
    QColor border;  // 1 px
    QColor label;
    std::optional<QColor> ring;  // 2 px outer ring
    QColor highlight;            // 2 px ring of a highlighted button
    ButtonFinish finish;
};

struct AppButtons {
    CorvButtonStyle neutral;
    CorvButtonStyle accent;
    CorvButtonStyle go;
    CorvButtonStyle send;
    CorvButtonStyle clear;
    CorvButtonStyle emergency;
    CorvButtonStyle reply;
    QList<CorvButtonStyle> palette;  // never empty

    // The style of board column `index`: the palette entry at index modulo its length.
    const CorvButtonStyle& paletteAt(int index) const;
};

// The decoration painted behind whole screens: a vertical gradient.
struct AppBackground {
    QColor top;
    QColor bottom;

    QBrush brush(const QRectF& rect) const;
};

struct AppSurfaces {
    AppBackground background;
    QColor base;
    QColor panelTop;
    QColor panelBottom;
    QColor panelBorder;
    QColor bannerTop;
    QColor bannerBottom;
    QColor bannerBorder;
    QColor text;
    QColor textSecondary;
    QColor textMuted;
    QColor divider;
    QColor bannerIcon;
    std::optional<TextShadow> titleShadow;
    QColor selected;
    QColor chip;
    QColor dialog;
    QColor emergencyTop;
    QColor emergencyBottom;
    QColor emergencyBorder;
    QColor icon;
};

struct AppCard {
    QColor top;
    QColor bottom;
    QColor border;
    QColor text;
    QColor textSecondary;
    QColor idle;
    QColor acked;
};

struct AppStatus {
    QColor ok;
    QColor info;
    QColor warn;
    QColor bad;
    QColor idle;
    QColor stale;
    QColor accent;
    QColor danger;
    QColor locked;
    QColor received;
    QColor caution;
    QColor highlight;
    QColor highlightBackground;
    QColor mark;
    QColor acked;
};

// Colours every pack shares, so a failure or an emergency reads the same whatever the pack.
struct AppMarks {
    QColor failure = QColor::fromRgba(0xFFAD3A1C);       // bars and notes of a failed send, acknowledgement or save
    QColor note = QColor::fromRgba(0xFFB71C1C);          // the dark red of the bottom bars' red notes
    QColor acknowledged = QColor::fromRgba(0xFF2E7D32);  // the "acknowledged by" bar
    QColor emergencyCross = QColor::fromRgba(0xFFD32F2F);
};

struct AppRoomState {
    QList<QColor> tones;  // never empty

    // The tone at |n| modulo the number of tones.
    QColor toneAt(qint64 n) const;
};

struct AppThemePayload {
    models::ThemePack pack;
    AppButtons buttons;
    AppSurfaces surfaces;
    AppCard card;
    AppStatus status;
    AppRoomState roomState;
    AppMarks marks;
};

// One pack's theme. Copies share one payload; isSameAs tells the same theme object.
class AppTheme : public models::SharedRecord<AppThemePayload> {
public:
    using Data = AppThemePayload;

    explicit AppTheme(Data data) : SharedRecord(std::move(data)) {}

    models::ThemePack pack() const { return _d().pack; }
    const AppButtons& buttons() const { return _d().buttons; }
    const AppSurfaces& surfaces() const { return _d().surfaces; }
    const AppCard& card() const { return _d().card; }
    const AppStatus& status() const { return _d().status; }
    const AppRoomState& roomState() const { return _d().roomState; }
    const AppMarks& marks() const { return _d().marks; }

    bool isDim() const;
};

}  // namespace corvane::ui
