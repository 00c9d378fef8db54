#pragma once

// What this computer is and how it belongs to the account: its id and name,
// the two local-network switches, links to the account's web pages, the
// channels and activity screens, and the signed-in identity with sign-out.

#include "platform/life_token.h"
#include "screens/account/account_rules.h"
#include "screens/sign_out.h"
#include "services/activity/activity_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace corvane::platform {
class AlertPlayer;
class CredentialStore;
class PreferenceStore;
class UrlOpener;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::widgets {
class CorvButton;
class ThemedLabel;
}  // namespace corvane::widgets

namespace corvane::screens {

struct AccountScreenDeps {
    platform::PreferenceStore* prefs = nullptr;
    // The stored access token's e-mail; null: none shown.
    platform::CredentialStore* credentials = nullptr;
    // The signed-in member; null: an unknown role, which sees everything.
    const services::AccountCurrent* account = nullptr;
    // Null: the desktop's browser.
    platform::UrlOpener* urlOpener = nullptr;
    SignOutDeps signOut;
    // A fresh statistics client; null: the activity is not read.
    std::function<std::unique_ptr<services::ActivityService>()> makeActivity;
    // The channels screen's sound previews; null: the Qt player.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
};

class AccountScreen final : public QWidget {
    Q_OBJECT

public:
    AccountScreen(services::SignalRPageService& pageService, AccountScreenDeps deps, QWidget* parent = nullptr);
    ~AccountScreen() override;

    services::SignalRPageService& pageService() const { return _service; }

    QCoro::Task<void> save();
    QCoro::Task<void> setLanAccount(bool on);

    LanRowsView lanView() const;
    bool saving() const { return _saving; }

signals:
    void loaded();
    void lanLoaded();
    void activityLoaded();
    void nameSaved();
    void lanAccountSaved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> _setLanDevice(bool on);
    QCoro::Task<void> _loadLan();
    QCoro::Task<void> _signOut();
    void _openWeb(const QUrl& url);
    QCoro::Task<void> _load();
    QCoro::Task<void> _loadActivity();
    void _build();
    QWidget* _deviceSection(QWidget* parent);
    QWidget* _channelsSection(QWidget* parent);
    QWidget* _accountSection(QWidget* parent);
    QWidget* _activitySection(QWidget* parent);
    QWidget* _sessionSection(QWidget* parent);
    void _redraw();
    void _redrawLan();
    void _redrawActivity();
    void _redrawIdentity();
    void _note(const QString& text, std::chrono::milliseconds duration, bool failure = false);
    bool _shown() const;
    std::optional<models::AccountMe> _me() const;

    services::SignalRPageService& _service;
    AccountScreenDeps _deps;
    std::unique_ptr<services::AccountCurrent> _ownAccount;
    std::unique_ptr<platform::UrlOpener> _ownOpener;

    QString _deviceId;
    // The name the account was last known to hold: Enter on it again writes nothing.
    std::optional<QString> _writtenName;
    bool _loading = true;
    bool _saving = false;
    std::optional<QString> _email;
    std::optional<services::ActivityResult> _activity;
    bool _lanDevice = true;
    std::optional<bool> _lanAccount;
    bool _lanAccountUnreadable = false;
    bool _lanLoading = true;
    bool _savingLanAccount = false;

    widgets::ThemedLabel* _deviceIdLabel = nullptr;
    QLineEdit* _nameField = nullptr;
    widgets::CorvButton* _saveButton = nullptr;
    QCheckBox* _lanDeviceBox = nullptr;
    widgets::ThemedLabel* _lanDeviceLine = nullptr;
    QWidget* _lanDeviceRow = nullptr;
    QCheckBox* _lanAccountBox = nullptr;
    QWidget* _lanAccountRow = nullptr;
    QWidget* _lanAccountNotLoaded = nullptr;
    QVBoxLayout* _activityBody = nullptr;
    QWidget* _memberNote = nullptr;
    QWidget* _identity = nullptr;
    widgets::ThemedLabel* _identityName = nullptr;
    widgets::ThemedLabel* _identityTag = nullptr;
    widgets::ThemedLabel* _identityEmail = nullptr;
    widgets::ThemedLabel* _memberLine = nullptr;
    // Work resumed after a wait applies its state while the screen lives, also
    // while Channels or Activity cover it; only its notes need it shown.
    platform::LifeToken _life;
};

}  // namespace corvane::screens
