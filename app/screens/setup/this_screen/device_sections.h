#pragma once

// The building blocks of the This device only tab's cards: the card with its
// header row and scope sentence, the text-size chip, the timer-style sample,
// the sound-pack row and the theme tile. Each shows a chosen state that the
// tab sets; a tap reports through `clicked`.

#include "models/layout/packs.h"
#include "screens/setup/this_screen/section_glyphs.h"
#include "widgets/accessible_press.h"
#include "widgets/rooms/room_state_card_content.h"

#include <QAbstractButton>
#include <QVBoxLayout>

class QLabel;

namespace corvane::screens::setup {

// The yellow of a chosen chip, row or tile.
inline constexpr QRgb kChosenYellow = 0xFFFFD84A;

struct DeviceSection {
    QWidget* card = nullptr;
    // Where the section's controls go, under its scope sentence and 12 of space.
    QVBoxLayout* body = nullptr;
};
// A section card: icon (22), 8, the title (20, bold); 4; the scope sentence (12,
// faint); 12; the controls.
DeviceSection deviceSection(DeviceGlyph glyph, const QString& title, const QString& scope, QWidget* parent = nullptr);
// The section's head alone (icon, title, then 4 of space), for a card whose text under it
// differs.
void addDeviceSectionTitle(QVBoxLayout& column, DeviceGlyph glyph, const QString& title, QWidget* inner);

// One chip of "Recent signals text size": its label at 12 times the strip's
// factor for the size.
class StripSizeChip final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    StripSizeChip(models::StripTextSize size, QWidget* parent = nullptr);
    // A screen reader chooses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _chosen; }
    models::StripTextSize size() const { return _size; }
    bool chosen() const { return _chosen; }
    void setChosen(bool chosen);
    // The label's pixel size: 12 times the factor of the size.
    double labelPixels() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    models::StripTextSize _size;
    bool _chosen = false;
};

// One sample of the timer-style chooser: a radio mark and title, the
// explanation, and a room card that never ticks.
class TimerStyleSample final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    TimerStyleSample(bool fill, const QString& title, const QString& explanation, widgets::RoomStateCardInputs card,
                     QWidget* parent = nullptr);
    // A screen reader chooses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _chosen; }
    bool fill() const { return _fill; }
    bool chosen() const { return _chosen; }
    void setChosen(bool chosen);
    QWidget* card() const { return _card; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _fill;
    bool _chosen = false;
    QWidget* _card = nullptr;
};

// One sound-pack row: radio mark, the pack's name and its fifteen sound names.
class SoundPackRow final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    SoundPackRow(models::SoundPack pack, QWidget* parent = nullptr);
    // A screen reader chooses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _chosen; }
    models::SoundPack pack() const { return _pack; }
    bool chosen() const { return _chosen; }
    void setChosen(bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    models::SoundPack _pack;
    bool _chosen = false;
    QLabel* _name = nullptr;
};

// One theme tile: three blank buttons in the pack's own theme and its name.
// Chosen when its pack is the one in force, read when painted.
class ThemeTile final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    ThemeTile(models::ThemePack pack, QWidget* parent = nullptr);
    // A screen reader chooses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return chosen(); }
    models::ThemePack pack() const { return _pack; }
    // Whether the theme set defines a theme for the pack.
    bool available() const;
    bool chosen() const;
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    models::ThemePack _pack;
    QLabel* _name = nullptr;
};

}  // namespace corvane::screens::setup
