/*
 * Shows the account's channels as cards and takes each change from a dialog to the server and back
 * into the list. _refresh starts _load, which fills _channels and _channelSounds; _redraw and
 * _redrawList rebuild the widgets from these, the muted ids and the busy flags. Answers from the
 * dialogs go to setSound, _setExpiry, create, rename or remove, which raise a flag, run the write
 * through userActions and reload on success. The screen can be destroyed while these coroutines
 * wait, so they take a LifeWatch first and ask it before touching members again.
 */
#include "screens/channels/channels_screen.h"

#include "models/core/role.h"
#include "models/core/sound_ids.h"
#include "platform/audio/alert_player.h"
#include "platform/audio/qt_alert_player.h"
#include "platform/unawaited_task.h"
#include "screens/channels/channel_card.h"
#include "screens/channels/channel_dialogs.h"
#include "screens/channels/channel_icons.h"
#include "screens/channels/channel_rules.h"
#include "screens/channels/channel_sound.h"
#include "services/auth/account_service.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/role_gate.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "ui/clear_layout.h"
#include "ui/theme/app_theme.h"

namespace corvane::screens {
namespace {

using models::Capability;
using std::chrono::seconds;

// Wheel travel past the top of the list that counts as a pull to refresh: two notches.
constexpr int kPullDistance = 240;

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

widgets::CorvButton* neutralButton(const QString& label, const QString& key, QWidget* parent, int width) {
    auto* b = new widgets::CorvButton(
        label, [](const ui::AppButtons& s) { return s.neutral; }, parent);
    b->setObjectName(key);
    b->setFixedSize(width, 44);
    return b;
}

}  // namespace

// The order matters: _build makes the button and list that _redraw writes to, so it precedes the
// role signal and the loads. The three loads do not wait for each other and may finish in any
// order.
ChannelsScreen::ChannelsScreen(services::SignalRPageService& pageService, ChannelsScreenDeps deps, QWidget* parent)
    : QWidget(parent), _service(pageService), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("channelsScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Channels screen"));
    // Without a given account the screen owns a default one, so _can and the connect below may
    // dereference _deps.account without a null check.
    if (!_deps.account) {
        _ownAccount = std::make_unique<services::AccountCurrent>();
        _deps.account = _ownAccount.get();
    }
    _build();
    // The role decides the gates.
    connect(_deps.account, &services::AccountCurrent::changed, this, [this] { _redraw(); });
    platform::startUnawaited(_loadSoundPack(), QStringLiteral("Sound pack"));
    platform::startUnawaited(_loadMutedChannels(), QStringLiteral("Muted channels"));
    _refresh();
}

// Ending the token first tells coroutines that are still waiting to return instead of using the
// destroyed screen.
ChannelsScreen::~ChannelsScreen() { _life.end(); }

// Asked anew at each redraw and not cached, because the role can change while the screen is open.
bool ChannelsScreen::_can(Capability capability) const { return widgets::roleCan(*_deps.account, capability); }

// One flag per kind of work, so that the end of one, such as a rename, does not hide that another,
// such as a load, still runs.
bool ChannelsScreen::_busy() const {
    return _loading || _creating || _renaming || _deleting || _savingSound || _savingExpiry;
}

void ChannelsScreen::_build() {
    auto* refresh = neutralButton(QStringLiteral("Refresh"), QStringLiteral("channels-refresh"), this, 110);
    refresh->setOnPressed([this] { _refresh(); });
    const widgets::AdminPage page =
        widgets::adminPage(this, widgets::adminHeader(QStringLiteral("Channels"), ui::TextStyle::hero, QFont::ExtraBold,
                                                      {refresh, widgets::backButton(this, 90)}, this));
    page.column->insertWidget(
        1, widgets::adminLabel(
               QStringLiteral("Add your own channels below. System channels (Main, Emergency, Account) are locked."),
               ui::TextStyle::body, QFont::Normal, this, true, widgets::secondaryText));
    _addButton = new widgets::CorvButton(
        QStringLiteral("+ Add channel"), [](const ui::AppButtons& s) { return s.go; }, this);
    _addButton->setObjectName(QStringLiteral("channels-add"));
    _addButton->setFixedSize(180, 44);
    _addButton->setOnPressed([this] { platform::startUnawaited(_openAddDialog(), QStringLiteral("New channel")); });
    page.column->insertWidget(2, _addButton, 0, Qt::AlignLeft);
    _scroll = page.scroll;
    _scroll->setObjectName(QStringLiteral("channels-list"));
    // Wheel events over the list reach the scroll area's viewport, not this widget, so the filter
    // has to sit there.
    _scroll->viewport()->installEventFilter(this);
    _listBody = page.body;
    _list = page.list;
    _list->setSpacing(10);
}

bool ChannelsScreen::eventFilter(QObject* watched, QEvent* event) {
    // Pulling down past the top of the list (also a list too short to scroll) reloads it.
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A positive y is a turn towards the top, and a usual notch gives 120. Two notches at the
        // top make 120 + 120 = 240 and reload; a turn downwards, or one while the list is
        // scrolled, starts the count from 0 again.
        if (_scroll->verticalScrollBar()->value() == 0 && wheel->angleDelta().y() > 0) {
            _pullAccumulated += wheel->angleDelta().y();
            // During a load the travel still adds up but starts no second load.
            if (_pullAccumulated >= kPullDistance && !_loading) {
                _pullAccumulated = 0;
                _refresh();
            }
        } else {
            _pullAccumulated = 0;
        }
    }
    // The event is only watched, not consumed, so the list scrolls as usual.
    return QWidget::eventFilter(watched, event);
}

// Looked up in the widget tree because each redraw makes new cards, and a kept list would point to
// old ones.
QList<ChannelCard*> ChannelsScreen::cards() const { return _listBody->findChildren<ChannelCard*>(); }

// Raises the flag before the load starts, so the progress bar replaces the old cards at once. Only
// _load lowers it again, when its answer is applied.
void ChannelsScreen::_refresh() {
    _loading = true;
    _redraw();
    platform::startUnawaited(_load(), QStringLiteral("Channel list"));
}

QCoro::Task<void> ChannelsScreen::_load() {
    const platform::LifeWatch self = _life.watch();
    // If Refresh is pressed during load 1, load 2 raises the counter to 2. When load 1 returns, 1
    // no longer equals 2, so it leaves without lowering _loading, and the progress bar stays until
    // load 2 is done.
    const int generation = ++_loadGeneration;
    // The service and the screen can go separately, so both are asked after each wait.
    const QPointer<services::SignalRPageService> page(&_service);
    const QList<models::ChannelItem> items = co_await _service.layouts().channelItems();
    if (!self.alive() || !page) co_return;
    const models::AccountSettings settings = co_await page->settingsLayouts().accountSettings();
    if (!self.alive() || !page) co_return;
    // A load that a newer one overtook shows nothing: its answer may be older.
    if (generation != _loadGeneration) co_return;
    // Sounds, channels and the flag change together with no wait between them, so no redraw can
    // pair new channels with old overrides.
    _channelSounds = settings.channelSounds();
    _channels = listedChannels(items, _service.channels().deletedChannels());
    _loading = false;
    _redraw();
    emit listLoaded();
}

// Without a store, or when the read gives no value, nothing counts as muted. If this finishes
// before the channels arrive, the redraw shows the progress bar again and the ids are used once
// the list is drawn.
QCoro::Task<void> ChannelsScreen::_loadMutedChannels() {
    const platform::LifeWatch self = _life.watch();
    if (!_deps.prefs) co_return;
    services::DeviceStore store(*_deps.prefs);
    const auto muted = co_await store.mutedChannels();
    if (!self.alive()) co_return;
    _mutedIds = muted.valueOr({});
    _redrawList();
}

// Needs no redraw: the cards get only a sound number, and the pack is read when the sound dialog
// opens.
QCoro::Task<void> ChannelsScreen::_loadSoundPack() {
    const platform::LifeWatch self = _life.watch();
    if (!_deps.prefs) co_return;
    services::SoundStore store(*_deps.prefs);
    const models::SoundPack pack = co_await store.pack();
    if (!self.alive()) co_return;
    _soundPack = pack;
}

void ChannelsScreen::_redraw() {
    _addButton->setLabel(_creating ? QStringLiteral("Creating…") : QStringLiteral("+ Add channel"));
    _addButton->setEnabled(!_busy() && _can(Capability::manageChannels));
    _redrawList();
}

// Throws the old content away and draws one of three states: loading, empty or cards. Loading is
// tested first, otherwise the empty message would show before the first answer is in.
void ChannelsScreen::_redrawList() {
    ui::clearLayout(_list);
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    if (_loading) {
        auto* progress = new QProgressBar(_listBody);
        progress->setObjectName(QStringLiteral("channels-progress"));
        // A range from 0 to 0 makes Qt show a moving bar without a percentage, as the length of a
        // load is not known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(200);
        // The stretches of 1 above and 2 below share the free height: of 300 spare pixels, 100 go
        // above the bar and 200 below.
        _list->addStretch(1);
        _list->addWidget(progress, 0, Qt::AlignHCenter);
        _list->addStretch(2);
        return;
    }
    // Also reached when the server sent channels but listedChannels left all of them out as
    // inactive or deleted on this device.
    if (_channels.isEmpty()) {
        auto* empty = new QWidget(_listBody);
        empty->setObjectName(QStringLiteral("channels-empty"));
        auto* c = new QVBoxLayout(empty);
        c->setSpacing(10);
        auto* icon = new QLabel(empty);
        icon->setPixmap(channelIcon(ChannelIcon::discussion, theme.surfaces().textMuted, 48).pixmap(48, 48));
        c->addWidget(icon, 0, Qt::AlignHCenter);
        c->addWidget(
            widgets::adminLabel(QStringLiteral("No channels to show"), ui::TextStyle::message, QFont::Bold, empty), 0,
            Qt::AlignHCenter);
        auto* hint = widgets::adminLabel(
            QStringLiteral("This needs a live connection. If you just signed in, give it a moment."),
            ui::TextStyle::body, QFont::Normal, empty, true, widgets::secondaryText);
        hint->setAlignment(Qt::AlignCenter);
        c->addWidget(hint);
        auto* retry = neutralButton(QStringLiteral("Retry"), QStringLiteral("channels-retry"), empty, 120);
        retry->setOnPressed([this] { _refresh(); });
        c->addWidget(retry, 0, Qt::AlignHCenter);
        _list->addSpacing(40);
        _list->addWidget(empty);
        _list->addStretch(1);
        return;
    }
    const bool canEdit = _can(Capability::editChannelPreferences);
    const bool canManage = _can(Capability::manageChannels);
    // The callbacks may run after a refresh has replaced _channels, so they keep their own copy of
    // the channel. The screen is held by QPointer, so a late click on a destroyed screen does
    // nothing.
    QPointer<ChannelsScreen> self(this);
    for (const models::ChannelItem& channel : _channels) {
        const RowActions present = rowActions(channel.type(), canEdit, canManage);
        ChannelCardActions actions;
        // An action the role does not get stays an empty function.
        if (present.mute)
            actions.onToggleMute = [self, channel] {
                if (self) platform::startUnawaited(self->_toggleMute(channel), QStringLiteral("Mute"));
            };
        if (present.sound)
            actions.onSound = [self, channel] {
                if (self) platform::startUnawaited(self->_openSoundDialog(channel), QStringLiteral("Sound"));
            };
        if (present.expiry)
            actions.onExpiry = [self, channel] {
                if (self) platform::startUnawaited(self->_openExpiryDialog(channel), QStringLiteral("Expiry"));
            };
        if (present.rename)
            actions.onRename = [self, channel] {
                if (self) platform::startUnawaited(self->_openRenameDialog(channel), QStringLiteral("Rename"));
            };
        if (present.remove)
            actions.onDelete = [self, channel] {
                if (self) platform::startUnawaited(self->_openDeleteDialog(channel), QStringLiteral("Delete"));
            };
        // The card gets the sound that counts: with a server preference of 3 and an override of 7
        // it is given 7.
        _list->addWidget(new ChannelCard(channel, actions, _mutedIds.contains(channel.channelId()),
                                         effectiveSound(channel, _channelSounds), _listBody));
    }
    // Takes up the spare height, so a few cards stay at the top and are not spread out.
    _list->addStretch(1);
}

QCoro::Task<void> ChannelsScreen::_toggleMute(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    // Decided before the write, so that the store, the set and the note agree on the direction
    // even if _mutedIds changes during the wait.
    const bool mute = !_mutedIds.contains(channel.channelId());
    if (_deps.prefs) {
        services::DeviceStore store(*_deps.prefs);
        const auto stored = co_await store.setChannelMuted(channel.channelId(), mute);
        Q_UNUSED(stored);
    }
    if (!self.alive()) co_return;
    // Copied after the wait, so a toggle of another channel that finished meanwhile is kept.
    QSet<QString> next = _mutedIds;
    if (mute)
        next.insert(channel.channelId());
    else
        next.remove(channel.channelId());
    _mutedIds = next;
    _redrawList();
    const QString label = quoted(channelLabel(channel));
    _note(mute ? label + QStringLiteral(" is silent on this device. Signals still arrive.")
               : label + QStringLiteral(" will make a sound on this device again."),
          seconds(2));
}

QCoro::Task<void> ChannelsScreen::_openSoundDialog(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    std::shared_ptr<platform::AlertPlayer> player;
    // A player that cannot be made must not block the choice: the dialog still opens, and previews
    // do nothing because the weak pointer is empty.
    try {
        player = _deps.makeAudioPlayer
                     ? std::shared_ptr<platform::AlertPlayer>(_deps.makeAudioPlayer())
                     : std::make_shared<platform::QtAlertPlayer>(QCoreApplication::applicationDirPath());
    } catch (...) {
        player.reset();
    }
    // A copy, so the labels and previews keep to one pack even if _loadSoundPack finishes while
    // the dialog is open.
    const models::SoundPack pack = _soundPack;
    PickerSpec spec;
    spec.title = QStringLiteral("Message sound: ") + channelLabel(channel);
    // The upper end follows the pack: one with 8 sound names offers numbers up to 8.
    spec.max = int(models::soundNames(pack).size());
    spec.initial = effectiveSound(channel, _channelSounds);
    spec.label = [pack](int n) { return soundOptionLabel(pack, n); };
    spec.dropdown = true;
    // The preview callback must not keep the player alive after the dialog, so it gets only a weak
    // pointer.
    std::weak_ptr<platform::AlertPlayer> weakPlayer = player;
    spec.onPreview = [weakPlayer, pack](int n) {
        // No captures: a coroutine lambda's captures die at its first suspension.
        auto preview = [](std::weak_ptr<platform::AlertPlayer> weak, QString asset) -> QCoro::Task<void> {
            // The strong pointer is held through play, so the player cannot be destroyed while
            // this preview waits on it.
            auto p = weak.lock();
            if (!p) co_return;
            try {
                p->stop();
                co_await p->play(asset);
            } catch (...) {
                // A preview that cannot play is ignored.
            }
        };
        platform::startUnawaited(preview(weakPlayer, models::alertAssetFor(pack, n)), QStringLiteral("Preview"));
    };
    const std::optional<int> chosen = co_await askNumber(this, spec);
    // A running preview holds its own reference, so the reset below would not silence it; it has
    // to be stopped first.
    if (player) {
        try {
            player->stop();
        } catch (...) {
        }
    }
    player.reset();
    // The order matters: isRouteShown uses this screen, so it may be asked only once the screen is
    // known to be alive. A choice made for a screen no longer shown is dropped.
    if (!chosen || !self.alive() || !widgets::isRouteShown(this)) co_return;
    // Compared with the sound that counts, not the preference alone. With preference 3 and
    // override 7, choosing 7 ends here, while choosing 3 goes on and removes the override.
    if (*chosen == effectiveSound(channel, _channelSounds)) co_return;
    co_await setSound(channel, *chosen);
}

// Can be called without the dialog, and then writes even if the sound is the current one;
// writeSoundOverride still skips an unchanged map.
QCoro::Task<void> ChannelsScreen::setSound(models::ChannelItem channel, int sound) {
    const platform::LifeWatch self = _life.watch();
    _savingSound = true;
    _redraw();
    bool ok = false;
    {
        // Storing a sound can take several steps with waits between them, so the service goes in
        // as a QPointer that storeChannelSound can test before each one.
        const QPointer<services::SignalRPageService> service = &_service;
        ok = co_await _service.userActions().run(
            QStringLiteral("Sound %1 for channel %2").arg(QString::number(sound), channelLabel(channel)),
            [service, channel, sound](services::ActionPass pass) {
                return storeChannelSound(service, std::move(pass), channel, sound);
            });
    }
    if (!self.alive()) co_return;
    _savingSound = false;
    _redraw();
    if (ok) {
        _note(QStringLiteral("Sound ") + QString::number(sound) + QStringLiteral(" set for ") + quoted(channel.name()),
              seconds(2));
        // The list is not patched here but loaded again, so the cards show what was stored. After
        // a failure the old list stays.
        _refresh();
    } else {
        _note(QStringLiteral("Could not set the sound. Check your connection and try again."), seconds(3), true);
    }
    // Reports the end of the write only; the reload started above reports its own end with
    // listLoaded.
    emit changeFinished(ok);
}

QCoro::Task<void> ChannelsScreen::_openExpiryDialog(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    PickerSpec spec;
    spec.title = QStringLiteral("Signal stays on screen: ") + channelLabel(channel);
    spec.max = 5;
    spec.initial = channel.signalExpirationInMinutes();
    spec.label = &minutesLabel;
    const std::optional<int> chosen = co_await askNumber(this, spec);
    if (!chosen || !self.alive() || !widgets::isRouteShown(this)) co_return;
    // Keeping the current time writes nothing and emits no changeFinished.
    if (*chosen == channel.signalExpirationInMinutes()) co_return;
    co_await _setExpiry(channel, *chosen);
}

QCoro::Task<void> ChannelsScreen::_setExpiry(models::ChannelItem channel, int minutes) {
    const platform::LifeWatch self = _life.watch();
    _savingExpiry = true;
    _redraw();
    services::SignalRPageService* service = &_service;
    const bool ok = co_await _service.userActions().run(
        QStringLiteral("Signals stay %1 on channel %2").arg(minutesLabel(minutes), channelLabel(channel)),
        [service, channel, minutes](services::ActionPass pass) {
            // Passes no sound, only the minutes, where storeChannelSound passes a sound and no
            // minutes.
            return service->channelAdmin().setChannelPreferences(std::move(pass), channel, std::nullopt, minutes);
        });
    if (!self.alive()) co_return;
    _savingExpiry = false;
    _redraw();
    if (ok) {
        _note(minutesLabel(minutes) + QStringLiteral(" set for ") + quoted(channelLabel(channel)), seconds(2));
        _refresh();
    } else {
        _note(QStringLiteral("Could not set how long signals stay on screen. Check your connection and try again."),
              seconds(3), true);
    }
    emit changeFinished(ok);
}

QCoro::Task<void> ChannelsScreen::_openAddDialog() {
    const platform::LifeWatch self = _life.watch();
    // Starts with an empty name; the rename dialog passes the current name and true instead.
    const std::optional<QString> name = co_await askChannelName(this, QString(), false);
    if (!name || !self.alive() || !widgets::isRouteShown(this)) co_return;
    co_await create(*name);
}

QCoro::Task<void> ChannelsScreen::create(QString name) {
    const platform::LifeWatch self = _life.watch();
    // The trimmed name is used for the server, the action's text and the note alike: "  Lab "
    // becomes "Lab" in all three.
    const QString trimmed = name.trimmed();
    _creating = true;
    _redraw();
    services::SignalRPageService* service = &_service;
    const bool ok = co_await _service.userActions().run(
        QStringLiteral("New channel ") + trimmed, [service, trimmed](services::ActionPass pass) {
            return service->channelAdmin().createChannel(std::move(pass), trimmed);
        });
    if (!self.alive()) co_return;
    _creating = false;
    _redraw();
    if (ok) {
        _note(QStringLiteral("Channel ") + quoted(trimmed) + QStringLiteral(" created"), seconds(2));
        _refresh();
    } else {
        _note(QStringLiteral("Could not create channel. Check your connection and try again."), seconds(3), true);
    }
    emit changeFinished(ok);
}

QCoro::Task<void> ChannelsScreen::_openRenameDialog(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    // Passes the name and not channelLabel, so a channel without a name does not start with its id
    // in the field.
    const std::optional<QString> name = co_await askChannelName(this, channel.name(), true);
    if (!name || !self.alive() || !widgets::isRouteShown(this)) co_return;
    co_await rename(channel, *name);
}

QCoro::Task<void> ChannelsScreen::rename(models::ChannelItem channel, QString name) {
    const platform::LifeWatch self = _life.watch();
    const QString trimmed = name.trimmed();
    // Both sides are trimmed, so "Lab" to " Lab " counts as no change, while "Lab" to "lab" is
    // one. An empty or unchanged name returns before the flag is raised, with no note and no
    // changeFinished.
    if (trimmed.isEmpty() || trimmed == channel.name().trimmed()) co_return;
    _renaming = true;
    _redraw();
    services::SignalRPageService* service = &_service;
    const QString channelId = channel.channelId();
    const bool ok = co_await _service.userActions().run(
        QStringLiteral("Rename channel %1 to %2").arg(channelLabel(channel), trimmed),
        [service, channelId, trimmed](services::ActionPass pass) {
            return service->channelAdmin().renameChannel(std::move(pass), channelId, trimmed);
        });
    if (!self.alive()) co_return;
    _renaming = false;
    _redraw();
    if (ok) {
        _note(QStringLiteral("Renamed to ") + quoted(trimmed), seconds(2));
        _refresh();
    } else {
        _note(QStringLiteral("Could not rename channel. Check your connection and try again."), seconds(3), true);
    }
    emit changeFinished(ok);
}

QCoro::Task<void> ChannelsScreen::_openDeleteDialog(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    widgets::ConfirmText text;
    text.title = QStringLiteral("Delete channel");
    text.text =
        QStringLiteral("Delete channel ") + quoted(channelLabel(channel)) + QStringLiteral("? This can’t be undone.");
    text.confirm = QStringLiteral("Delete");
    text.destructive = true;
    text.key = QStringLiteral("delete-channel-dialog");
    const bool confirmed = co_await widgets::askConfirm(this, text);
    if (!confirmed || !self.alive() || !widgets::isRouteShown(this)) co_return;
    co_await remove(channel);
}

// Deletes without asking; the question is put by _openDeleteDialog, so another caller has to
// confirm first.
QCoro::Task<void> ChannelsScreen::remove(models::ChannelItem channel) {
    const platform::LifeWatch self = _life.watch();
    _deleting = true;
    _redraw();
    services::SignalRPageService* service = &_service;
    const QString channelId = channel.channelId();
    const bool ok = co_await _service.userActions().run(
        QStringLiteral("Delete channel ") + channelLabel(channel), [service, channelId](services::ActionPass pass) {
            return service->channelAdmin().deleteChannel(std::move(pass), channelId);
        });
    if (!self.alive()) co_return;
    _deleting = false;
    _redraw();
    if (ok) {
        // The channel is this coroutine's own copy, so its label is still there after the deletion
        // and the reload.
        _note(QStringLiteral("Channel ") + quoted(channelLabel(channel)) + QStringLiteral(" deleted"), seconds(2));
        _refresh();
    } else {
        _note(QStringLiteral("Could not delete channel. Check your connection and try again."), seconds(3), true);
    }
    emit changeFinished(ok);
}

// Drops the text when no messenger is found or the screen is not shown. Callers have updated their
// state by then, so a dropped note loses nothing but the message.
void ChannelsScreen::_note(const QString& text, std::chrono::milliseconds duration, bool failure) {
    auto* messenger = ui::SnackBarMessenger::of(this);
    if (!messenger || !widgets::isRouteShown(this)) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    if (failure) bar.background = ui::sharedMarks().failure;
    messenger->show(bar);
}

void ChannelsScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The brush is built for the whole widget and not just the exposed part, so a partial repaint
    // lines up with what is already drawn.
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
