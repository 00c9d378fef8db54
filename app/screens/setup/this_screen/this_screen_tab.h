#pragma once

// The This device only tab: the options of this computer, read from its
// preference store and written back there. Each loader reads one option and,
// while the tab lives, shows it; none writes anything. Each handler shows the
// new value at once and writes it without waiting; a failed write is not
// reported (the value stays as chosen until the tab is opened again).

#include "models/layout/packs.h"
#include "screens/setup/this_screen/section_glyphs.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSlider;
class QTimer;

namespace corvane::platform {
class AlertPlayer;
}

namespace corvane::widgets {
class RoomCardCheck;
}

namespace corvane::screens::setup {

class LayoutCard;
class SetupContext;
class SoundPackRow;
class StripSizeChip;
class ThemeTile;
class TimerStyleSample;

// The device options as last read or chosen; the start values are the
// defaults shown until the reads arrive.
struct DeviceOptions {
    bool emergencyHidden = false;
    bool channelSwitcherHidden = false;
    bool roomCardShowLastSignal = false;
    bool roomCardsOnMain = false;
    bool quickRepliesShown = true;
    bool roomCardTimerFill = true;
    bool simpleMode = false;
    models::StripTextSize stripTextSize = models::StripTextSize::normal;
    bool screenAwake = true;
    bool notificationShowMessage = true;
    models::SoundPack soundPack = models::SoundPack::classic;
    bool alertSoundMuted = false;
    bool alertRepeat = false;
    bool bringToFront = false;
    bool miniAfterSend = true;
    bool buttonSoundsOnly = false;
    double alertVolume = 0.55;

    bool operator==(const DeviceOptions&) const = default;
};

struct ThisScreenDeps {
    // Whether the touch look is requested; null: the build's switch.
    std::function<bool()> touchLook;
    // The volume preview's player, made on the first preview; null: the sound
    // files beside the program.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
};

// The alert volume's slider: 0.25 to 1.0 in 15 steps of 0.05.
inline constexpr int kVolumeSteps = 15;
double volumeAtStep(int step);
int stepOfVolume(double volume);

class ThisScreenTab final : public QWidget {
    Q_OBJECT

public:
    ThisScreenTab(SetupContext& context, ThisScreenDeps deps = {}, QWidget* parent = nullptr);
    ~ThisScreenTab() override;

    const DeviceOptions& options() const { return _options; }
    // Follows the role: the scope line shows only for a role that edits the board.
    void refresh();
    LayoutCard& layoutCard() const { return *_layoutCard; }

    // The loaders, each started without waiting by the screen's opening.
    QCoro::Task<void> loadEmergencyHidden();
    QCoro::Task<void> loadChannelSwitcherHidden();
    QCoro::Task<void> loadRoomCardPrefs();
    QCoro::Task<void> loadStripTextSize();
    QCoro::Task<void> loadScreenAwake();
    QCoro::Task<void> loadNotificationShowMessage();
    QCoro::Task<void> loadSoundPack();
    QCoro::Task<void> loadAlertSoundMuted();
    QCoro::Task<void> loadAlertRepeat();
    QCoro::Task<void> loadBringToFront();
    QCoro::Task<void> loadMiniAfterSend();
    QCoro::Task<void> loadButtonSoundsOnly();
    QCoro::Task<void> loadAlertVolume();

    // The handlers, each given the new value.
    void toggleSimpleMode(bool on);
    void toggleRoomCardsOnMain(bool on);
    void toggleRoomCardLastSignal(bool on);
    void toggleQuickRepliesShown(bool on);
    void toggleRoomCardTimerFill(bool fill);
    void toggleEmergencyHidden(bool hidden);
    void toggleChannelSwitcherHidden(bool hidden);
    void pickStripTextSize(models::StripTextSize size);
    void toggleScreenAwake(bool awake);
    void toggleNotificationShowMessage(bool show);
    void toggleBringToFront(bool bring);
    void toggleMiniAfterSend(bool mini);
    void toggleAlertSoundMuted(bool muted);
    void toggleAlertRepeat(bool repeat);
    void toggleButtonSoundsOnly(bool only);
    void setAlertVolume(double volume);
    // Plays sound 1 of the chosen pack once at the chosen volume, unless muted.
    QCoro::Task<void> previewAlertVolume();
    QCoro::Task<void> pickSoundPack(models::SoundPack pack);
    // A theme tile's tap: through the application's pack setter, then the sound pack read again.
    void pickThemePack(models::ThemePack pack);

    // The window sections show only in the desktop look.
    bool showsWindowSections() const;

signals:
    // The room-card options arrived: the account's room timers load next.
    void roomCardPrefsLoaded();
    void optionsChanged();

private:
    template <typename T, typename Read>
    QCoro::Task<void> _loadInto(T DeviceOptions::*field, Read read);
    template <typename Write>
    void _write(Write write, const char* what);
    void _set(const DeviceOptions& options);
    void _sync();
    void _build();
    QWidget* _buildSimpleModeCard();
    QWidget* _buildRoomCardDisplaySection();
    QWidget* _buildQuickRepliesShownCard();
    QWidget* _buildCheckSection(DeviceGlyph glyph, const QString& title, const QString& scope,
                                widgets::RoomCardCheck* check, const QString& extraLine = {});
    QWidget* _buildStripTextSizeSection();
    QWidget* _buildTimerStyleChooser();
    QWidget* _buildSoundSection();
    QWidget* _buildThemeSection();

    SetupContext& _context;
    ThisScreenDeps _deps;
    DeviceOptions _options;
    std::shared_ptr<platform::AlertPlayer> _previewPlayer;
    QLabel* _scope = nullptr;
    LayoutCard* _layoutCard = nullptr;
    QList<QWidget*> _windowSections;
    widgets::RoomCardCheck* _simpleMode = nullptr;
    widgets::RoomCardCheck* _roomCardsOnMain = nullptr;
    widgets::RoomCardCheck* _roomCardLastSignal = nullptr;
    widgets::RoomCardCheck* _quickRepliesShown = nullptr;
    widgets::RoomCardCheck* _emergencyHidden = nullptr;
    widgets::RoomCardCheck* _channelSwitcherHidden = nullptr;
    widgets::RoomCardCheck* _screenAwake = nullptr;
    widgets::RoomCardCheck* _notificationShowMessage = nullptr;
    widgets::RoomCardCheck* _bringToFront = nullptr;
    widgets::RoomCardCheck* _miniAfterSend = nullptr;
    widgets::RoomCardCheck* _alertSoundMuted = nullptr;
    widgets::RoomCardCheck* _alertRepeat = nullptr;
    widgets::RoomCardCheck* _buttonSoundsOnly = nullptr;
    QList<StripSizeChip*> _sizeChips;
    QList<TimerStyleSample*> _timerSamples;
    QList<SoundPackRow*> _packRows;
    QList<ThemeTile*> _themeTiles;
    QSlider* _volume = nullptr;
    // A click on the track or a key press previews once the changes stop coming.
    QTimer* _previewSettle = nullptr;
    QLabel* _volumeValue = nullptr;
};

}  // namespace corvane::screens::setup
