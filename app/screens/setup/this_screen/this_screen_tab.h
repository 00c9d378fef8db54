#pragma once

// The This device only tab: the options of this computer, held by
// DeviceSettings (read from its preference store and written back there). The
// tab places the cards and shows the options; the "Alert sounds" and "Theme"
// cards are AlertSoundsCard and ThemeCard.

#include "models/layout/packs.h"
#include "screens/setup/this_screen/alert_sounds_card.h"
#include "screens/setup/this_screen/device_settings.h"
#include "screens/setup/this_screen/section_glyphs.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace corvane::platform {
class AlertPlayer;
}
namespace corvane::services {
class DeviceOptionsService;
}

namespace corvane::widgets {
class SetupCheckRow;
}

namespace corvane::screens::setup {

class AlertSoundsCard;
class DeviceSettings;
class LayoutCard;
class SetupContext;
class StripSizeChip;
class ThemeCard;
class TimerStyleSample;

struct ThisScreenDeps {
    // Whether the touch look is requested; null: the build's switch.
    std::function<bool()> touchLook;
    // The volume preview's player, made on the first preview; null: the sound
    // files beside the program.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
    // The session's device options the tab shows and changes.
    services::DeviceOptionsService* deviceOptions = nullptr;
};

class ThisScreenTab final : public QWidget {
    Q_OBJECT

public:
    ThisScreenTab(SetupContext& context, ThisScreenDeps deps = {}, QWidget* parent = nullptr);
    ~ThisScreenTab() override;

    // Follows the role: the scope line shows only for a role that edits the board.
    void refresh();
    DeviceSettings& settings() const { return *_settings; }
    AlertSoundsCard& alertSounds() const { return *_alertSounds; }
    ThemeCard& themeCard() const { return *_themeCard; }
    LayoutCard& layoutCard() const { return *_layoutCard; }

    // The window sections show only in the desktop look.
    bool showsWindowSections() const;

private:
    void _sync();
    void _build();
    QWidget* _buildCheckSection(DeviceGlyph glyph, const QString& title, const QString& scope,
                                widgets::SetupCheckRow* check, const QString& extraLine = {});
    QWidget* _buildStripTextSizeSection();
    QWidget* _buildTimerStyleChooser();

    SetupContext& _context;
    ThisScreenDeps _deps;
    DeviceSettings* _settings = nullptr;
    AlertSoundsCard* _alertSounds = nullptr;
    ThemeCard* _themeCard = nullptr;
    QLabel* _scope = nullptr;
    LayoutCard* _layoutCard = nullptr;
    QList<QWidget*> _windowSections;
    // The on/off rows, each with the option it shows.
    struct RowCheck {
        bool models::DeviceOptions::*field;
        widgets::SetupCheckRow* check;
    };
    QList<RowCheck> _checks;
    QList<StripSizeChip*> _sizeChips;
    QList<TimerStyleSample*> _timerSamples;
};

}  // namespace corvane::screens::setup
