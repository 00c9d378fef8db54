#pragma once

// What every part of the setup screen reads: the page service of the running
// sign-in, the signed-in role, the device store, the window's messenger, the
// reload parking and the save loops; and the few values several tabs show,
// each set only by the part that owns it.

#include "models/core/role.h"
#include "models/layout/packs.h"
#include "models/people/status_list.h"
#include "screens/setup/shell/reload_parking.h"
#include "screens/setup/shell/reply_classifiers.h"
#include "services/device/device_store.h"
#include "ui/snack_bar_messenger.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class AccountCurrent;
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::screens::setup {

class AccountSettingsQueue;
class SaveLoop;

// The load state of one section.
enum class SectionState { loading, error, ready };

class SetupContext final : public QObject {
    Q_OBJECT

public:
    SetupContext(services::SignalRPageService& pageService, platform::PreferenceStore& prefs,
                 const services::AccountCurrent* account, ui::SnackBarMessenger* messenger, QObject* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }
    platform::PreferenceStore& prefs() const { return _prefs; }
    services::DeviceStore& deviceStore() { return _deviceStore; }
    const services::AccountCurrent* account() const { return _account; }
    ReloadParking& parking() { return _parking; }
    // The window's messenger: notes outlive the screen.
    ui::SnackBarMessenger* messenger() const { return _messenger; }

    // The signed-in role; unknown without a profile.
    models::Role role() const;
    bool can(models::Capability capability) const;

    // A short note on the window's messenger; red for failures.
    void note(const QString& text, std::chrono::milliseconds duration, bool failure = false) const;
    // The same through a messenger taken before a wait: the note shows also
    // when the screen has gone meanwhile.
    static void noteOn(ui::SnackBarMessenger* messenger, const QString& text, std::chrono::milliseconds duration,
                       bool failure = false);

    // Asks the account service what a button's or reply's words mean; null: nobody is asked.
    const ReplyIntentFactory& replyIntents() const { return _replyIntents; }
    void setReplyIntents(ReplyIntentFactory make) { _replyIntents = std::move(make); }

    // The account settings and the one queue every tab changes them through.
    AccountSettingsQueue& accountSettings() const { return *_accountSettings; }

    // Every save loop of the screen, so closing can wait for them.
    void addLoop(SaveLoop* loop);
    QList<SaveLoop*> loops() const;

    // Owned by the Rooms tab: the title of the board's room column, and the status lists.
    const std::optional<QString>& roomColumn() const { return _roomColumn; }
    void setRoomColumn(std::optional<QString> title);
    const QList<models::StatusList>& statusLists() const { return _statusLists; }
    void setStatusLists(QList<models::StatusList> lists);
    // Owned by the This device tab: the device's sound pack.
    models::SoundPack soundPack() const { return _soundPack; }
    void setSoundPack(models::SoundPack pack);

signals:
    void roleChanged();
    void valuesChanged();

private:
    services::SignalRPageService& _pageService;
    platform::PreferenceStore& _prefs;
    services::DeviceStore _deviceStore;
    const services::AccountCurrent* _account;
    QPointer<ui::SnackBarMessenger> _messenger;
    ReloadParking _parking;
    AccountSettingsQueue* _accountSettings = nullptr;
    ReplyIntentFactory _replyIntents;
    QList<QPointer<SaveLoop>> _loops;
    std::optional<QString> _roomColumn;
    QList<models::StatusList> _statusLists;
    models::SoundPack _soundPack = models::SoundPack::classic;
};

}  // namespace corvane::screens::setup
