/*
 * Shows the device, channel, account, activity and session cards and keeps them in step with a set
 * of plain fields. The constructor builds the widgets once, then starts three independent loads;
 * each gathers its results in locals, checks that the screen still exists, assigns its fields and
 * redraws its part. User actions follow the same path: set a busy flag, redraw, await, check,
 * assign, redraw. Code that resumes after an await must not touch members before asking its life
 * watch, since the screen can be destroyed while it waits.
 */
#include "screens/account/account_screen.h"

#include "models/layout/account_settings.h"
#include "platform/unawaited_task.h"
#include "platform/url/url_opener.h"
#include "screens/account/account_routes.h"
#include "services/app/web_addresses.h"
#include "services/auth/account_service.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "widgets/activity/activity_tiles.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/role_gate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

#include "ui/clear_layout.h"
#include "ui/theme/app_theme.h"

namespace corvane::screens {
namespace {

using models::Capability;

widgets::CorvButton* accountButton(const QString& label, const QString& key, QWidget* parent, int width = 0) {
    auto* b = new widgets::CorvButton(
        label, [](const ui::AppButtons& s) { return s.neutral; }, parent);
    b->setObjectName(key);
    b->setFixedHeight(44);
    // Zero means no fixed width, leaving the layout to size the button by its label.
    if (width > 0) b->setFixedWidth(width);
    return b;
}

QVBoxLayout* sectionLayout(widgets::AdminCard* card) { return card->content(); }

widgets::ThemedLabel* line(const QString& text, QWidget* parent) {
    return widgets::adminLabel(text, ui::TextStyle::meta, QFont::Normal, parent, true, widgets::secondaryText);
}

widgets::ThemedLabel* caption(const QString& text, QWidget* parent) {
    return widgets::adminLabel(text, ui::TextStyle::small, QFont::DemiBold, parent, false, widgets::mutedText);
}

// A check row: the box in front, the title beside it and the line under it.
QWidget* checkRow(const QString& title, const QString& key, QCheckBox** box, widgets::ThemedLabel** lineLabel,
                  QWidget* parent) {
    // The box and the line are children of the row, so showing or hiding the row takes both with
    // it. Both out pointers are set before returning.
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(2);
    *box = new QCheckBox(title, row);
    (*box)->setObjectName(key);
    ui::setTextStyle(*box, ui::TextStyle::body, QFont::DemiBold);
    column->addWidget(*box);
    *lineLabel = line(QString(), row);
    (*lineLabel)->setContentsMargins(24, 0, 0, 0);
    column->addWidget(*lineLabel);
    return row;
}

}  // namespace

AccountScreen::AccountScreen(services::SignalRPageService& pageService, AccountScreenDeps deps, QWidget* parent)
    : QWidget(parent), _service(pageService), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("accountScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Account screen"));
    // The fallback holder belongs to the screen. From here on the account pointer is not null,
    // which the role gate and the capability checks need, as they dereference it.
    if (!_deps.account) {
        _ownAccount = std::make_unique<services::AccountCurrent>();
        _deps.account = _ownAccount.get();
    }
    if (!_deps.urlOpener) {
        _ownOpener = std::make_unique<platform::DesktopUrlOpener>();
        _deps.urlOpener = _ownOpener.get();
    }
    // Must come before the connection and the loads, because every redraw dereferences widgets
    // created here.
    _build();
    connect(_deps.account, &services::AccountCurrent::changed, this, [this] { _redrawIdentity(); });
    // The three loads run side by side; each applies its own fields.
    platform::startUnawaited(_load(), QStringLiteral("Device identity"));
    platform::startUnawaited(_loadLan(), QStringLiteral("Local network switches"));
    platform::startUnawaited(_loadActivity(), QStringLiteral("Activity"));
    // A task runs until its first suspension, so some loads may already have set their fields.
    // This draws from the fields as they stand, whichever loads are still waiting.
    _redraw();
}

// Tells every suspended coroutine of this screen that it is gone, so each leaves at its next life
// check.
AccountScreen::~AccountScreen() { _life.end(); }

bool AccountScreen::_shown() const { return widgets::isRouteShown(this); }

std::optional<models::AccountMe> AccountScreen::_me() const { return _deps.account->current(); }

void AccountScreen::_build() {
    const widgets::AdminPage page =
        widgets::adminPage(this, widgets::adminHeader(QStringLiteral("Account"), ui::TextStyle::hero, QFont::ExtraBold,
                                                      {widgets::backButton(this, 90)}, this));
    QWidget* body = page.body;
    QVBoxLayout* list = page.list;

    auto* admin = new QWidget;
    auto* adminColumn = new QVBoxLayout(admin);
    adminColumn->setContentsMargins(0, 0, 0, 0);
    adminColumn->setSpacing(12);
    adminColumn->addWidget(_deviceSection(admin));
    adminColumn->addWidget(_channelsSection(admin));
    adminColumn->addWidget(_accountSection(admin));
    adminColumn->addWidget(_activitySection(admin));
    // One gate hides all four cards together from a role without the account settings capability.
    // The session card is added outside it, so such a user can still sign out.
    auto* gate = new widgets::RoleGate(*_deps.account, Capability::accountSettings, admin, widgets::RoleGateMode::hide,
                                       std::nullopt, body);
    gate->setObjectName(QStringLiteral("account-admin-sections"));
    list->addWidget(gate);

    auto* note = widgets::adminLabel(QStringLiteral("Your account is managed by an admin."), ui::TextStyle::lead,
                                     QFont::DemiBold, body, true, widgets::secondaryText);
    note->setObjectName(QStringLiteral("account-member-note"));
    // Its visibility follows the same capability as the gate above and is set in _redrawIdentity.
    _memberNote = note;
    list->addWidget(note);
    list->addWidget(_sessionSection(body));
    list->addStretch(1);
}

QWidget* AccountScreen::_deviceSection(QWidget* parent) {
    auto* card = new widgets::AdminCard(QStringLiteral("This device"), parent);
    card->setObjectName(QStringLiteral("account-device"));
    QVBoxLayout* c = sectionLayout(card);
    c->addWidget(caption(QStringLiteral("Device ID"), card));
    // The ellipsis stands until _load has read the identity; _redraw then puts in the real ID.
    _deviceIdLabel = new widgets::ThemedLabel(QStringLiteral("…"), widgets::primaryText, card);
    _deviceIdLabel->setObjectName(QStringLiteral("account-device-id"));
    _deviceIdLabel->setFont(widgets::monoFont(ui::TextStyle::meta));
    _deviceIdLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c->addWidget(_deviceIdLabel);
    c->addSpacing(8);
    c->addWidget(caption(QStringLiteral("Device name"), card));
    _nameField = new QLineEdit(card);
    _nameField->setObjectName(QStringLiteral("account-device-name"));
    // Its caption is a label above it: the field says it itself.
    _nameField->setAccessibleName(QStringLiteral("Device name"));
    _nameField->setPlaceholderText(QStringLiteral("e.g. Op 2 Wall"));
    _nameField->setMaximumWidth(420);
    _nameField->setStyleSheet(ui::textFieldSheet(ui::AppThemeLookup::of(parent)));
    // Enter and the Save button both run save(), which returns at once while a save is under way,
    // so using both does not write twice.
    connect(_nameField, &QLineEdit::returnPressed, this,
            [this] { platform::startUnawaited(save(), QStringLiteral("Device name")); });
    c->addWidget(_nameField);
    c->addWidget(line(QStringLiteral("Other devices update to the new name automatically."), card));
    _saveButton = accountButton(QStringLiteral("Save"), QStringLiteral("account-device-save"), card, 140);
    _saveButton->setOnPressed([this] { platform::startUnawaited(save(), QStringLiteral("Device name")); });
    c->addWidget(_saveButton, 0, Qt::AlignLeft);
    _lanDeviceRow = checkRow(QStringLiteral("Use local network delivery"), QStringLiteral("account-lan-device"),
                             &_lanDeviceBox, &_lanDeviceLine, card);
    // Uses clicked, which Qt emits for the user's action and not for setChecked. With toggled,
    // each redraw that changed the box would write the setting back.
    connect(_lanDeviceBox, &QCheckBox::clicked, this,
            [this](bool on) { platform::startUnawaited(_setLanDevice(on), QStringLiteral("Local network (device)")); });
    c->addWidget(_lanDeviceRow);
    return card;
}

QWidget* AccountScreen::_channelsSection(QWidget* parent) {
    auto* card = new widgets::AdminCard(QStringLiteral("Channels"), parent);
    card->setObjectName(QStringLiteral("account-channels"));
    QVBoxLayout* c = sectionLayout(card);
    c->addWidget(
        line(QStringLiteral("View this account’s channels and which are system-reserved. Read-only for now."), card));
    auto* view = accountButton(QStringLiteral("View channels"), QStringLiteral("account-channels-open"), card, 180);
    view->setOnPressed([this] {
        // Looked up at the press, when the screen has its place in the widget tree; without a
        // navigator the press does nothing.
        if (auto* navigator = ui::Navigator::of(this)) navigator->push(makeChannelsScreen(_service, _deps));
    });
    c->addWidget(view, 0, Qt::AlignLeft);
    return card;
}

QWidget* AccountScreen::_accountSection(QWidget* parent) {
    auto* card = new widgets::AdminCard(QStringLiteral("Account"), parent);
    card->setObjectName(QStringLiteral("account-account"));
    QVBoxLayout* c = sectionLayout(card);
    c->addWidget(line(QStringLiteral("Manage your account on the web."), card));
    auto* manage =
        accountButton(QStringLiteral("Manage account online"), QStringLiteral("account-manage-online"), card, 240);
    // The address is worked out at the press, so it follows the theme pack in use then.
    manage->setOnPressed([this] { _openWeb(QUrl(services::accountWebUrlFor(ui::AppThemeLookup::of(this).pack()))); });
    c->addWidget(manage, 0, Qt::AlignLeft);
    // A local is enough: this text is set once here, while the device row's line changes with the
    // account setting and so is kept as a member.
    widgets::ThemedLabel* accountLine = nullptr;
    _lanAccountRow = checkRow(QStringLiteral("Allow local network delivery"), QStringLiteral("account-lan-account"),
                              &_lanAccountBox, &accountLine, card);
    accountLine->setText(
        QStringLiteral("Every device on this account. Turning it off stops local delivery everywhere and no device "
                       "can switch it back on. Pages still arrive over the internet."));
    connect(_lanAccountBox, &QCheckBox::clicked, this, [this](bool on) {
        // The row keeps the old value until the save succeeds.
        _redrawLan();
        // The save disables the box until it ends, so a second click cannot start an overlapping
        // write.
        platform::startUnawaited(setLanAccount(on), QStringLiteral("Local network (account)"));
    });
    c->addWidget(_lanAccountRow);
    // Takes the account row's place when the settings could not be read; _redrawLan shows one or
    // the other, never both.
    auto* notLoaded = new QWidget(card);
    notLoaded->setObjectName(QStringLiteral("account-lan-account-not-loaded"));
    auto* row = new QHBoxLayout(notLoaded);
    row->setContentsMargins(0, 6, 0, 0);
    row->addWidget(line(QStringLiteral("Allow local network delivery: not loaded. The account settings could not be "
                                       "read, so this switch is not shown."),
                        notLoaded),
                   1);
    auto* retry = accountButton(QStringLiteral("Retry"), QStringLiteral("account-lan-retry"), notLoaded, 100);
    retry->setOnPressed([this] {
        // Hides both local network rows and this notice until the load ends, so Retry cannot be
        // pressed twice for the same attempt.
        _lanLoading = true;
        _redrawLan();
        platform::startUnawaited(_loadLan(), QStringLiteral("Local network switches"));
    });
    row->addWidget(retry, 0, Qt::AlignTop);
    _lanAccountNotLoaded = notLoaded;
    c->addWidget(notLoaded);
    return card;
}

QWidget* AccountScreen::_activitySection(QWidget* parent) {
    auto* card = new widgets::AdminCard(QStringLiteral("Activity"), parent);
    card->setObjectName(QStringLiteral("account-activity"));
    QVBoxLayout* c = sectionLayout(card);
    c->addWidget(line(QStringLiteral("How your office paged in the last 30 days."), card));
    auto* body = new QWidget(card);
    // Left empty here; _redrawActivity clears and refills it each time the state changes.
    _activityBody = new QVBoxLayout(body);
    _activityBody->setContentsMargins(0, 4, 0, 4);
    _activityBody->setSpacing(10);
    c->addWidget(body);
    auto* open = accountButton(QStringLiteral("See all activity"), QStringLiteral("account-activity-open"), card, 180);
    open->setOnPressed([this] {
        if (auto* navigator = ui::Navigator::of(this)) navigator->push(makeActivityScreen(_deps));
    });
    c->addWidget(open, 0, Qt::AlignLeft);
    return card;
}

QWidget* AccountScreen::_sessionSection(QWidget* parent) {
    auto* card = new widgets::AdminCard(QStringLiteral("Session"), parent);
    card->setObjectName(QStringLiteral("account-session"));
    QVBoxLayout* c = sectionLayout(card);
    c->addWidget(line(QStringLiteral("This device stays signed in across restarts (the token is stored, never your "
                                     "password). Sign out to clear it and require a new login."),
                      card));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* signOut = accountButton(QStringLiteral("Sign out"), QStringLiteral("account-sign-out"), card, 130);
    signOut->setOnPressed([this] { platform::startUnawaited(_signOut(), QStringLiteral("Sign out")); });
    row->addWidget(signOut, 0, Qt::AlignLeft | Qt::AlignTop);
    _identity = new QWidget(card);
    _identity->setObjectName(QStringLiteral("account-identity"));
    auto* who = new QVBoxLayout(_identity);
    who->setContentsMargins(0, 0, 0, 0);
    who->setSpacing(1);
    who->addWidget(caption(QStringLiteral("Signed in as"), _identity));
    auto* nameRow = new QHBoxLayout;
    _identityName = widgets::adminLabel(QString(), ui::TextStyle::lead, QFont::Bold, _identity);
    _identityName->setObjectName(QStringLiteral("account-identity-name"));
    // The same 360 is used to shorten the name in _redrawIdentity, so change the two together.
    _identityName->setMaximumWidth(360);
    _identityTag = widgets::adminLabel(QString(), ui::TextStyle::caption, QFont::DemiBold, _identity, false,
                                       widgets::secondaryText);
    _identityTag->setObjectName(QStringLiteral("account-role-tag"));
    _identityTag->setStyleSheet(
        QStringLiteral("border: 1px solid palette(mid); border-radius: 6px; padding: 1px 6px;"));
    nameRow->addWidget(_identityName);
    nameRow->addWidget(_identityTag);
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    _identityEmail =
        widgets::adminLabel(QString(), ui::TextStyle::small, QFont::Normal, _identity, false, widgets::mutedText);
    _identityEmail->setObjectName(QStringLiteral("account-identity-email"));
    who->addWidget(_identityEmail);
    row->addWidget(_identity, 1);
    row->addStretch(0);
    c->addLayout(row);
    _memberLine = line(QStringLiteral("You can send pages and set this device’s channels. Ask an admin to change the "
                                      "board or channels."),
                       card);
    _memberLine->setObjectName(QStringLiteral("account-member-line"));
    c->addWidget(_memberLine);
    auto* guide = new QPushButton(QStringLiteral("How team logins work ↗"), card);
    guide->setObjectName(QStringLiteral("team-logins-guide"));
    guide->setFlat(true);
    guide->setCursor(Qt::PointingHandCursor);
    connect(guide, &QPushButton::clicked, this, [this] { _openWeb(QUrl(services::teamLoginsWebUrl())); });
    c->addWidget(guide, 0, Qt::AlignLeft);
    return card;
}

QCoro::Task<void> AccountScreen::_load() {
    const platform::LifeWatch life = _life.watch();
    // Without a preference store the screen stays in its loading state: the ID keeps its ellipsis
    // and the name cannot be edited or saved.
    if (!_deps.prefs) co_return;
    services::DeviceStore store(*_deps.prefs);
    const auto id = co_await store.deviceId();
    // The values stay in locals until all reads are done, so the screen goes from loading to
    // loaded in one step.
    if (!life.alive()) co_return;
    const auto name = co_await store.deviceName();
    if (!life.alive()) co_return;
    std::optional<QString> email;
    if (_deps.credentials) {
        // The e-mail is optional: a failure to read the token must not keep the device ID and name
        // from appearing, so it is caught here and leaves the identity block hidden.
        try {
            services::TokenStore tokens(*_deps.credentials, *_deps.prefs);
            const auto jwt = co_await tokens.jwt();
            if (!life.alive()) co_return;
            // The read can fail, or succeed and find no token; both have to be ruled out before
            // the value is used.
            if (jwt.ok() && jwt.value()) email = services::AuthService::extractEmail(*jwt.value());
            // An empty address counts as none, since identityView shows the block whenever an
            // address is present.
            if (email && email->isEmpty()) email.reset();
        } catch (...) {
            email.reset();
        }
    }
    if (!life.alive()) co_return;
    _deviceId = id.valueOr(QString());
    _nameField->setText(name.valueOr(QStringLiteral("Corvane Device")));
    // Remembers the trimmed text now in the field, the form save() compares with, so pressing Save
    // without an edit sends nothing.
    _writtenName = _nameField->text().trimmed();
    _email = email;
    _loading = false;
    _redraw();
    emit loaded();
}

QCoro::Task<void> AccountScreen::_loadLan() {
    const platform::LifeWatch life = _life.watch();
    // The session's service can go while the preference read is awaited; the pointer then turns
    // null and is checked before use.
    const QPointer<services::SignalRPageService> page(&_service);
    bool device = true;
    if (_deps.prefs) {
        services::DeviceStore store(*_deps.prefs);
        const auto stored = co_await store.lanEnabled();
        if (!life.alive()) co_return;
        // A preference that cannot be read counts as on, the same default as without a store.
        device = stored.valueOr(true);
    }
    // The checked read: settings that cannot be read are not shown as defaults.
    std::optional<bool> account;
    bool unreadable = false;
    try {
        // Thrown so that a lost session ends in the same branch as a failed read.
        if (!page) throw std::runtime_error("the session went");
        const models::AccountSettings settings = co_await page->settingsLayouts().accountSettingsChecked();
        account = settings.lanEnabled();
    } catch (...) {
        // Keeps "unknown" apart from "never written". Both leave the account value empty, but
        // unknown shows the notice with Retry, while never written shows a checked box.
        unreadable = true;
    }
    if (!life.alive()) co_return;
    _lanDevice = device;
    _lanAccount = account;
    _lanAccountUnreadable = unreadable;
    _lanLoading = false;
    _redrawLan();
    emit lanLoaded();
}

QCoro::Task<void> AccountScreen::_loadActivity() {
    const platform::LifeWatch life = _life.watch();
    // The gate hides the activity card from a user without this capability, so nothing is fetched
    // for them.
    if (!widgets::roleCan(*_deps.account, Capability::accountSettings) || !_deps.makeActivity) co_return;
    std::unique_ptr<services::ActivityService> activity = _deps.makeActivity();
    // The card's text speaks of the last 30 days, so the number and the text belong together.
    services::ActivityResult result = co_await activity->load(30);
    // Comes before the life check, so the service is closed even when the screen went during the
    // load.
    activity->dispose();
    if (!life.alive()) co_return;
    _activity = result;
    _redrawActivity();
    emit activityLoaded();
}

QCoro::Task<void> AccountScreen::save() {
    // While loading, the field does not yet hold the stored name, and saving then would overwrite
    // it.
    if (_saving || _loading) co_return;
    const platform::LifeWatch life = _life.watch();
    const QPointer<services::SignalRPageService> page(&_service);
    // Copied before the first await, so the name sent, stored and remembered is the same one
    // throughout. A field of blanks trims to empty and is refused below.
    const QString name = _nameField->text().trimmed();
    if (name.isEmpty()) {
        _note(QStringLiteral("Device name cannot be empty"), std::chrono::seconds(2));
        co_return;
    }
    // The name as it was is not written again (a failed write is, as it is not known).
    if (_writtenName == name) co_return;
    // Set after the early returns, so none of them can leave the field and button disabled.
    _saving = true;
    _redraw();
    // The user's action from the click, named for them: the other computers learn the
    // name when the screen goes meanwhile (a quit or a sign-out lets it end, or names it).
    services::UserAction counted = _service.userActions().start(QStringLiteral("Device name ") + name);
    if (_deps.prefs) {
        services::DeviceStore store(*_deps.prefs);
        const auto stored = co_await store.setDeviceName(name);
        Q_UNUSED(stored);
    }
    bool sent = false;
    // There is no life check after the local write, because the rename has to go out even when the
    // screen has gone. Until the check further down, this code may use locals such as the page
    // pointer, the action and the name, but no members.
    if (page) {
        // Made in its own statement, before the action is moved away. Inside the call to finish,
        // the order of the two arguments is not fixed, and the pass could be taken from an action
        // already moved from.
        QCoro::Task<bool> renaming = page->channelAdmin().renameDevice(counted.pass(), name);
        sent = co_await services::UserActions::finish(std::move(counted), std::move(renaming));
    } else {
        // The action was already started, so it has to be ended here too when no session is left
        // to carry the rename.
        counted.giveUp(services::GiveUpReason::sessionClosed);
    }
    if (!life.alive()) co_return;
    // After a failure this is empty, and an empty optional equals no name, so pressing Save again
    // with the same text gets past the unchanged check.
    _writtenName = sent ? std::optional<QString>(name) : std::nullopt;
    _saving = false;
    _redraw();
    _note(sent ? QStringLiteral("Device name saved") : QStringLiteral("Saved locally; server update failed"),
          std::chrono::seconds(2));
    emit nameSaved();
}

QCoro::Task<void> AccountScreen::_setLanDevice(bool on) {
    const platform::LifeWatch life = _life.watch();
    // Shown at once, before it is stored, unlike the account switch, which waits for the server's
    // answer.
    _lanDevice = on;
    _redrawLan();
    if (_deps.prefs) {
        services::DeviceStore store(*_deps.prefs);
        const auto stored = co_await store.setLanEnabled(on);
        Q_UNUSED(stored);
        if (!life.alive()) co_return;
    }
    // The empty duration is zero, which _note takes as "keep the snack bar's own default".
    if (_shown()) _note(QStringLiteral("Saved. It takes effect the next time the app starts on a device."), {});
}

namespace {

// Holds only the session's service: the switch is read and written when the screen
// goes meanwhile.
QCoro::Task<bool> writeLanAccount(QPointer<services::SignalRPageService> page, services::ActionPass pass, bool on) {
    try {
        if (!page) co_return false;
        // Read afresh right before writing, so copyWith changes one field and keeps the others as
        // stored. If the read throws, nothing is saved, and unknown settings are not overwritten
        // with defaults.
        const models::AccountSettings current = co_await page->settingsLayouts().accountSettingsChecked();
        // The session may have ended during the read, so the pointer is asked again before the
        // write.
        if (!page) co_return false;
        models::AccountSettings::Changes changes;
        changes.lanEnabled = on;
        const bool saved =
            co_await page->settingsLayouts().saveAccountSettings(std::move(pass), current.copyWith(changes));
        co_return saved;
    } catch (...) {
        // A failed read and a failed write give the same answer, and the caller has one message
        // for both.
        co_return false;
    }
}

}  // namespace

QCoro::Task<void> AccountScreen::setLanAccount(bool on) {
    const platform::LifeWatch life = _life.watch();
    const QPointer<services::SignalRPageService> page(&_service);
    // Disables the account box through lanRowsView for as long as the write takes.
    _savingLanAccount = true;
    _redrawLan();
    bool ok = false;
    if (page) {
        // The lambda captures no screen, just the page pointer and the value. It is not a
        // coroutine itself: it passes both by value into writeLanAccount, whose frame keeps its
        // own copies, so the captures need not outlive the call.
        ok = co_await page->userActions().run(
            QStringLiteral("Local network for the account: ") + (on ? QStringLiteral("on") : QStringLiteral("off")),
            [page, on](services::ActionPass pass) { return writeLanAccount(page, std::move(pass), on); });
    }
    if (!life.alive()) co_return;
    _savingLanAccount = false;
    // On failure the fields keep their old values, so the redraw shows the box as it was before
    // the click.
    if (ok) {
        _lanAccount = on;
        _lanAccountUnreadable = false;
    }
    _redrawLan();
    _note(ok ? QStringLiteral("Saved. It takes effect the next time the app starts on a device.")
             : QStringLiteral("Could not save that for the account. Check the connection and try again."),
          {});
    emit lanAccountSaved();
}

void AccountScreen::_openWeb(const QUrl& url) {
    bool opened = false;
    try {
        opened = _deps.urlOpener->open(url);
    } catch (...) {
        opened = false;
    }
    // A refusal and an exception count the same. The note is marked as a failure and appears only
    // while this screen is shown.
    if (!opened && _shown()) _note(QStringLiteral("Couldn't open the link"), std::chrono::seconds(4), true);
}

QCoro::Task<void> AccountScreen::_signOut() {
    const platform::LifeWatch life = _life.watch();
    // The dialog can stay open for long, and the navigator may be destroyed meanwhile; the pointer
    // is then null.
    QPointer<ui::Navigator> navigator(ui::Navigator::of(this));
    widgets::ConfirmText text;
    text.title = QStringLiteral("Sign out?");
    text.text = signOutText(_email);
    text.confirm = QStringLiteral("Sign out");
    text.key = QStringLiteral("sign-out-dialog");
    const bool confirmed = co_await widgets::askConfirm(this, text);
    // After the answer, everything is asked again: the user agreed, the screen exists and is still
    // shown, and there is a navigator to act on. Life comes before _shown(), which needs a living
    // screen.
    if (!confirmed || !life.alive() || !_shown() || !navigator) co_return;
    // Sign-out replaces every route, this screen included.
    SignOutDeps deps = _deps.signOut;
    // Gets a local copy of the dependencies, because this screen and its members may be destroyed
    // while sign-out is still running.
    co_await signOut(navigator, deps);
}

void AccountScreen::_note(const QString& text, std::chrono::milliseconds duration, bool failure) {
    auto* messenger = ui::SnackBarMessenger::of(this);
    // A note is dropped without trace when another route covers the screen or no messenger is
    // found.
    if (!messenger || !_shown()) return;
    ui::SnackBar bar;
    bar.text = text;
    if (duration.count() > 0) bar.duration = duration;
    if (failure) bar.background = ui::sharedMarks().failure;
    messenger->show(bar);
}

LanRowsView AccountScreen::lanView() const {
    LanRowsInputs in;
    in.loading = _lanLoading;
    in.device = _lanDevice;
    in.account = _lanAccount;
    in.accountUnreadable = _lanAccountUnreadable;
    in.savingAccount = _savingLanAccount;
    // Gathers the current fields and leaves the decisions to lanRowsView, so a new rule belongs
    // there and not in the redraw.
    return lanRowsView(in);
}

void AccountScreen::_redraw() {
    _deviceIdLabel->setText(_loading ? QStringLiteral("…") : _deviceId);
    // Locked while saving as well, so the text cannot move away from the name being sent.
    _nameField->setEnabled(!_loading && !_saving);
    _saveButton->setLabel(_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
    _saveButton->setEnabled(!_loading && !_saving);
    _redrawLan();
    _redrawActivity();
    _redrawIdentity();
}

void AccountScreen::_redrawLan() {
    const LanRowsView view = lanView();
    _lanDeviceRow->setVisible(view.visible);
    _lanDeviceBox->setChecked(view.deviceChecked);
    _lanDeviceBox->setEnabled(view.deviceEnabled);
    _lanDeviceLine->setText(view.deviceLine);
    // While loading, none of the three rows shows. After a failed account read, the device row and
    // the notice show; after a good one, the device row and the account row.
    _lanAccountRow->setVisible(view.visible && !view.accountNotLoaded);
    _lanAccountBox->setChecked(view.accountChecked);
    _lanAccountBox->setEnabled(view.accountEnabled);
    _lanAccountNotLoaded->setVisible(view.visible && view.accountNotLoaded);
}

void AccountScreen::_redrawActivity() {
    // Everything is removed first, so repeated redraws do not stack up old tiles or progress bars.
    ui::clearLayout(_activityBody);
    QWidget* parent = _activityBody->parentWidget();
    if (!_activity) {
        auto* progress = new QProgressBar(parent);
        progress->setObjectName(QStringLiteral("account-activity-progress"));
        // An equal minimum and maximum of zero makes Qt show a busy bar without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(160);
        progress->setTextVisible(false);
        _activityBody->addWidget(progress);
        return;
    }
    // A result without data means the load ended but failed, unlike no result at all, which is
    // still waiting.
    if (!_activity->data) {
        _activityBody->addWidget(line(QStringLiteral("The activity could not be loaded right now."), parent));
        return;
    }
    const services::ActivityData& data = *_activity->data;
    // The empty note needs both signs of emptiness: zero pages with a first day present still
    // shows the tiles.
    if (data.pages > 0 || data.firstDay) {
        if (data.summary) _activityBody->addWidget(new widgets::ActivitySummaryBox(data.summary, parent));
        _activityBody->addWidget(new widgets::ActivityTiles(data, parent));
    } else {
        _activityBody->addWidget(widgets::activityEmptyNote(parent));
    }
}

void AccountScreen::_redrawIdentity() {
    const IdentityView view = identityView(_email, _me());
    _identity->setVisible(view.visible);
    // Shortened with the label's own font, so a long name or e-mail ends in an ellipsis instead of
    // being cut off at the label's maximum width.
    _identityName->setText(_identityName->fontMetrics().elidedText(view.name, Qt::ElideRight, 360));
    _identityTag->setText(view.tag);
    _identityTag->setVisible(!view.tag.isEmpty());
    _identityEmail->setText(view.email);
    _identityEmail->setVisible(!view.email.isEmpty());
    _memberLine->setVisible(view.memberLine);
    // The note goes by capability, while the member line above goes by the role being exactly
    // member, so the two are set separately.
    _memberNote->setVisible(!widgets::roleCan(*_deps.account, Capability::accountSettings));
}

void AccountScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The brush is made for the screen's full rectangle, so it spans the whole background whatever
    // part is being repainted.
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
