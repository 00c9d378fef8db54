#pragma once

// The account's channels: an administrator adds, renames and deletes the
// office's own channels and picks each channel's sound and how long its
// signals stay on screen; anyone may silence a channel on this computer.

#include "models/core/role.h"
#include "models/layout/account_settings.h"
#include "models/layout/packs.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace corvane::platform {
class AlertPlayer;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

class ChannelCard;

struct ChannelsScreenDeps {
    // This device's muted channels and sound pack; null: none muted, the classic pack.
    platform::PreferenceStore* prefs = nullptr;
    // The signed-in member; null: an unknown role.
    const services::AccountCurrent* account = nullptr;
    // Sound previews; null: the Qt player.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
};

class ChannelsScreen final : public QWidget {
    Q_OBJECT

public:
    ChannelsScreen(services::SignalRPageService& pageService, ChannelsScreenDeps deps = {}, QWidget* parent = nullptr);
    ~ChannelsScreen() override;

    bool loading() const { return _loading; }
    const QList<models::ChannelItem>& channels() const { return _channels; }
    const models::ChannelSounds& channelSounds() const { return _channelSounds; }
    QList<ChannelCard*> cards() const;

    QCoro::Task<void> setSound(models::ChannelItem channel, int sound);
    QCoro::Task<void> create(QString name);
    QCoro::Task<void> rename(models::ChannelItem channel, QString name);
    QCoro::Task<void> remove(models::ChannelItem channel);

signals:
    void listLoaded();
    void changeFinished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _refresh();
    QCoro::Task<void> _toggleMute(models::ChannelItem channel);
    QCoro::Task<void> _openSoundDialog(models::ChannelItem channel);
    QCoro::Task<void> _openExpiryDialog(models::ChannelItem channel);
    QCoro::Task<void> _setExpiry(models::ChannelItem channel, int minutes);
    QCoro::Task<void> _openAddDialog();
    QCoro::Task<void> _openRenameDialog(models::ChannelItem channel);
    QCoro::Task<void> _openDeleteDialog(models::ChannelItem channel);
    QCoro::Task<void> _load();
    QCoro::Task<void> _loadMutedChannels();
    QCoro::Task<void> _loadSoundPack();
    void _build();
    void _redraw();
    void _redrawList();
    void _note(const QString& text, std::chrono::milliseconds duration, bool failure = false);
    bool _busy() const;
    bool _can(models::Capability capability) const;

    services::SignalRPageService& _service;
    ChannelsScreenDeps _deps;
    std::unique_ptr<services::AccountCurrent> _ownAccount;

    bool _loading = true;
    bool _creating = false;
    bool _renaming = false;
    bool _deleting = false;
    bool _savingSound = false;
    QSet<QString> _mutedIds;
    bool _savingExpiry = false;
    QList<models::ChannelItem> _channels;
    models::ChannelSounds _channelSounds;
    models::SoundPack _soundPack = models::SoundPack::classic;
    // Only the newest load applies its answer.
    int _loadGeneration = 0;
    int _pullAccumulated = 0;

    widgets::CorvButton* _addButton = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _listBody = nullptr;
    QVBoxLayout* _list = nullptr;
    // Answers apply while the screen lives; notes only while it is shown.
    platform::LifeToken _life;
};

}  // namespace corvane::screens
