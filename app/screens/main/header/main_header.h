#pragma once

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvane::screens {

class ChannelSwitcher;
class ConnectionIndicator;
class ContextIndicator;
class MainShell;
class SettingsButton;
class SetupScreen;
class SoundChip;

// The main screen's header items (channel switcher, sound chip, connection and
// context indicators, settings button) mounted into the frame's header slots,
// each refreshed only when the state it shows changes, and what they open:
// the listen-channels dialog, the send channel picker and the settings
// chooser with the four screens behind it.
class MainHeader final : public QObject {
    Q_OBJECT

public:
    static constexpr int kNarrowWidth = 600;

    using IncomingPage = std::function<std::optional<models::NotifySignalBroadcasted>()>;

    // `incoming` is the page in the banner, whose sender the context indicator names.
    MainHeader(MainShell& screen, IncomingPage incoming);
    ~MainHeader() override;

    ChannelSwitcher* channelSwitcher() const { return _switcher; }
    SoundChip* soundChip() const { return _soundChip; }
    ConnectionIndicator* connectionIndicator() const { return _connection; }
    ContextIndicator* contextIndicator() const { return _context; }
    SettingsButton* settingsButton() const { return _settings; }

    // Each re-reads what its item shows.
    void refreshConnection();
    void refreshContext();
    void refreshSwitcher();
    void refreshSoundChip();

    // The send channel is being switched (the context indicator shows it busy).
    bool sendChannelBusy() const { return _sendChannelBusy; }
    void setSendChannelBusy(bool busy);

    QCoro::Task<void> openSendChannelPicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window is narrower than 600.
    bool _isNarrow() const;

    // What the channel switcher and the settings button open.
    static QCoro::Task<void> _openChannelPicker(QPointer<MainShell> screen);
    static QCoro::Task<void> _openConfigChooser(QPointer<MainShell> screen, MainHeader* header,
                                                platform::LifeWatch headerLife);
    static QCoro::Task<void> _openSetup(QPointer<MainShell> screen, MainHeader* header, platform::LifeWatch headerLife);
    static void _openAccount(MainShell& screen);
    static void _openNetworkHealth(MainShell& screen);
    static void _openAbout(MainShell& screen);

    QCoro::Task<void> _setSendChannel(QString channelId);

    // The items live in the frame's slots, which go with the screen.
    MainShell& _screen;
    // The screen's widget, kept apart: its resizes reach the filter while the screen is
    // being torn down, when asking the screen for it is no longer safe.
    QWidget* _screenWidget;
    IncomingPage _incoming;
    bool _sendChannelBusy = false;
    ChannelSwitcher* _switcher;
    SoundChip* _soundChip;
    ConnectionIndicator* _connection;
    ContextIndicator* _context;
    SettingsButton* _settings;
    bool _wasNarrow = false;
    // The setup opened last: taken away while it saved, it finishes hidden, and
    // the next one opens only once it is quiet.
    QPointer<SetupScreen> _setup;
    bool _setupWaiting = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
