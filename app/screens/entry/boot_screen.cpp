// The boot screen: its views (progress, migration gate, failure) and its sequences.

#include "screens/entry/boot_screen.h"

#include "platform/exception_text.h"
#include "platform/last_work.h"
#include "platform/net_time_client.h"
#include "platform/preferences/preference_store.h"
#include "platform/timers/timer_wait.h"
#include "platform/unawaited_task.h"
#include "screens/entry/login_screen.h"
#include "screens/entry/startup_screens.h"
#include "screens/entry_log.h"
#include "services/alerts/emergency_carry.h"
#include "services/auth/account_service.h"
#include "services/auth/account_state.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_provisioner.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/boot_spinner.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace corvane::screens {
namespace {

// The button's shadow is painted beside it: room for it on both sides of a view.
constexpr int kShadowRoom = 24;

// Builds one text line of a view. `key` becomes the object name, and word wrap lets long copy grow
// downwards inside the column instead of widening it. Colours are not set here: _applyTheme fills
// them in when the screen is shown.
QLabel* label(QWidget* parent, const QString& key, ui::TextStyle style, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(parent);
    l->setObjectName(key);
    ui::setTextStyle(l, style, weight);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A view centred on the screen, at most 360 wide.
QVBoxLayout* centredColumn(QWidget* view) {
    // The box takes nearly all the width (stretch 100 against 1 and 1) until its maximum is
    // reached; past that, the two outer stretches share what is left and keep it centred. The
    // maximum counts the shadow room twice, and the column's side margins take it off again: with
    // a view width of 360 the box may grow to 408, and 360 remain for the content.
    auto* outer = new QHBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(view);
    box->setMaximumWidth(BootScreen::kViewWidth + 2 * kShadowRoom);
    outer->addStretch(1);
    outer->addWidget(box, 100);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kShadowRoom, 0, kShadowRoom, 0);
    column->setSpacing(12);
    // Only the upper half of the vertical centring. Each view in _buildViews adds the matching
    // stretch after its last widget; without it the content would sink to the bottom.
    column->addStretch(1);
    return column;
}

widgets::CorvButton* bootButton(QWidget* parent, const QString& text, const QString& key, widgets::CorvStyleFor style,
                                int height) {
    auto* b = new widgets::CorvButton(text, style, parent);
    b->setObjectName(key);
    b->setMinHeight(height);
    b->setFixedHeight(height);
    return b;
}

// The text wrapped at words to `width`, at most `maxLines` lines, the last cut
// with an ellipsis when more would follow.
QString cutToLines(const QString& text, const QFont& font, int width, int maxLines) {
    // Lays the text out line by line by hand, because a word-wrapping QLabel has no limit on its
    // lines. Empty text gives an empty string.
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength() is read: it is what decides where this line
        // ends.
        line.setLineWidth(width);
        // The last line allowed takes the whole remaining text, not just its own share, so that
        // elidedText can see whether it fits and adds the ellipsis only when it does not. With
        // maxLines 3 this happens once two lines are collected. simplified() turns line breaks in
        // the rest into spaces, which keeps it on one line.
        if (int(lines.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// A session resumed without the cloud does not wait out the query bound of a
// backend that just failed to answer: the transport starts with the defaults.
constexpr std::chrono::milliseconds kSettingsBoundWithoutCloud{2000};

// Shown on the login screen when the saved token has expired and no refresh is possible, both at
// the start and on a retry.
const QString kSessionExpired = QStringLiteral("Session expired. Please sign in");
// A keyring that cannot be read is not "signed out": say so, keep the stored session.
const QString kCredentialsUnreadable =
    QStringLiteral("Couldn’t read the saved session on this device. Please sign in.");

// Turns a failed store result into an exception, so that inside the try blocks of _connect and
// _resumeFromCache an unreadable preference takes the same way out as a failed connect. `what`
// goes in front of the message to name the step in the log.
template <typename Result>
void require(const Result& result, const char* what) {
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error().message.toStdString());
}

// Thrown before a step that reads the preferences after a wait: a quit may have taken them.
// (Checked in the coroutine itself, where the check can be seen to stand before the read.)
const char* const kStoresGone = "the run's preferences are gone";

// Does nothing when either store is missing. A failure to clear is logged and not passed on, so
// callers go on to the login, gate or failure view regardless. The TokenStore lives in the
// coroutine's frame and so lasts through the wait.
QCoro::Task<void> clearTokens(platform::CredentialStore* credentials, platform::PreferenceStore* prefs) {
    if (!credentials || !prefs) co_return;
    services::TokenStore tokens(*credentials, *prefs);
    const services::TokenStatus cleared = co_await tokens.clear();
    if (!cleared.ok())
        qCWarning(lcBoot).noquote() << "[BootScreen] stored tokens not cleared:" << cleared.error().message;
}

}  // namespace

// The views are built before the first _refresh, which writes to their widgets without checking
// them. With `start` false no sequence runs, and the view stays as it is until one of the show
// functions or a button changes it.
BootScreen::BootScreen(StartupServices services, QWidget* parent, bool start)
    : QWidget(parent),
      _services(std::move(services)),
      _state(std::make_shared<services::SessionHookState>(QStringLiteral("[BootScreen]"))) {
    setObjectName(QStringLiteral("boot-screen"));
    _buildViews();
    _refresh();
    if (services::EmergencyCarry* carry = _services.session.emergencyCarry)
        connect(carry, &services::EmergencyCarry::carried, this, &BootScreen::_cutShortIfEmergency);
    // After the constructor, so the screen is in its navigator before the first wait ends.
    if (start) QTimer::singleShot(0, this, [this] { _startSequence(_bootstrap(), QStringLiteral("Boot")); });
}

QWidget* makeBootScreen(const StartupServices& services, QWidget* parent) { return new BootScreen(services, parent); }

BootScreen::~BootScreen() {
    // Comes first: sequences still suspended hold a watch on this life, and after their wait they
    // see that it has ended and return without touching the destroyed screen.
    _life.end();
    // What did not reach the main screen stops here; the sets were disposed by their sequences.
    if (!_handedOver && _transport)
        _startSequence(disposeTransport(std::move(_transport)), QStringLiteral("Local network dispose"));
}

// Starts a sequence that nobody awaits. The task must check its LifeWatch after each wait, since
// it can outlive this screen; `what` labels it.
void BootScreen::_startSequence(QCoro::Task<void> task, QString what) {
    // As last work: a quit meanwhile lets it dispose what it made (bounded).
    if (platform::LastWork* last = _services.session.lastWork)
        last->start(std::move(task), std::move(what));
    else
        platform::startUnawaited(std::move(task), std::move(what));
}

// Builds all three views once and keeps them in a stack. Later changes only switch the current
// page and rewrite texts in _refresh, so the button callbacks set here stay valid for the life of
// the screen.
void BootScreen::_buildViews() {
    _stack = new QStackedLayout(this);

    _progressView = new QWidget(this);
    _progressView->setObjectName(QStringLiteral("boot-progress"));
    QVBoxLayout* progress = centredColumn(_progressView);
    _spinner = new widgets::BootSpinner(_progressView);
    progress->addWidget(_spinner, 0, Qt::AlignHCenter);
    _progressText = label(_progressView, QStringLiteral("boot-progress-text"), ui::TextStyle::body);
    progress->addWidget(_progressText);
    progress->addStretch(1);

    _gateView = new QWidget(this);
    _gateView->setObjectName(QStringLiteral("boot-gate"));
    QVBoxLayout* gate = centredColumn(_gateView);
    _gateTitle = label(_gateView, QStringLiteral("boot-gate-title"), ui::TextStyle::headline, QFont::ExtraBold);
    _gateTitle->setText(QStringLiteral("One-time sign-in needed"));
    _gateBody = label(_gateView, QStringLiteral("boot-gate-body"), ui::TextStyle::meta);
    _gateBody->setText(
        QStringLiteral("This update adds signal delivery over your office network. A fresh sign-in sets it up on "
                       "this device. Your buttons and settings are kept."));
    _gateSignIn =
        bootButton(_gateView, QStringLiteral("Sign in"), QStringLiteral("boot-gate-sign-in"), ui::accentStyle, 56);
    _gateSignIn->setOnPressed([this] { _onGateSignIn(); });
    gate->addWidget(_gateTitle);
    gate->addWidget(_gateBody);
    gate->addSpacing(12);
    gate->addWidget(_gateSignIn);
    gate->addStretch(1);

    _failureView = new QWidget(this);
    _failureView->setObjectName(QStringLiteral("boot-failure"));
    QVBoxLayout* failure = centredColumn(_failureView);
    _failureTitle =
        label(_failureView, QStringLiteral("boot-failure-title"), ui::TextStyle::headline, QFont::ExtraBold);
    _failureBody = label(_failureView, QStringLiteral("boot-failure-body"), ui::TextStyle::meta);
    _failureError = label(_failureView, QStringLiteral("boot-failure-error"), ui::TextStyle::caption);
    _retry = bootButton(_failureView, QStringLiteral("Retry"), QStringLiteral("boot-retry"), ui::accentStyle, 56);
    // The retry is a long sequence that connects and may build services, so it is started as last
    // work, while the sign-in buttons call plain methods.
    _retry->setOnPressed([this] { _startSequence(_onRetry(), QStringLiteral("Boot retry")); });
    _signInInstead = bootButton(_failureView, QStringLiteral("Sign in instead"), QStringLiteral("boot-sign-in-instead"),
                                ui::neutralStyle, 48);
    _signInInstead->setOnPressed([this] { _onSignInInstead(); });
    failure->addWidget(_failureTitle);
    failure->addWidget(_failureBody);
    failure->addWidget(_failureError);
    failure->addSpacing(12);
    failure->addWidget(_retry);
    failure->addWidget(_signInInstead);
    failure->addStretch(1);

    _stack->addWidget(_progressView);
    _stack->addWidget(_gateView);
    _stack->addWidget(_failureView);
}

// The view is derived from two flags, not stored. Progress wins over the gate, so showProgress
// need not clear _migrationGate; failure is what remains when both are false, which is why
// showFailure clears both.
BootScreen::View BootScreen::view() const {
    if (_resuming) return View::progress;
    if (_migrationGate) return View::gate;
    return View::failure;
}

// An empty optional equals neither kind, so it falls through to the general text at the end, as
// does a failure of another kind. The "unreachable" text promises that the session is still valid,
// which holds because _connect clears the tokens for `rejected` but not for this kind.
BootScreen::ErrorCopy BootScreen::_errorCopy(std::optional<platform::ConnectFailure> failure) {
    if (failure == platform::ConnectFailure::unreachable) {
        return {QStringLiteral("Couldn’t connect"),
                QStringLiteral("Check the network connection and retry. Your session is still valid. No need to sign "
                               "in again.")};
    }
    if (failure == platform::ConnectFailure::rejected) {
        return {QStringLiteral("Please sign in again"),
                QStringLiteral("The saved session couldn’t be resumed on this device. Signing in again will fix it.")};
    }
    return {QStringLiteral("Couldn’t connect"), QStringLiteral("Something went wrong. Try again, or sign in.")};
}

// Drops the old error text but keeps _failure, which is not visible while the progress view is
// shown. Call it at the start of each attempt, as the number picks the text.
void BootScreen::showProgress(int attempt) {
    _resuming = true;
    _errorText.reset();
    _attempt = attempt;
    _refresh();
}

// Leaves both other views by clearing their flags. `errorText` may be absent; then the error line
// is hidden, not shown empty.
void BootScreen::showFailure(platform::ConnectFailure failure, std::optional<QString> errorText) {
    _resuming = false;
    _migrationGate = false;
    _failure = failure;
    _errorText = std::move(errorText);
    _refresh();
}

// The email is kept until the gate's button is pressed, when it goes to the login screen as the
// initial address.
void BootScreen::showGate(QString email) {
    _gateEmail = std::move(email);
    _resuming = false;
    _migrationGate = true;
    _refresh();
}

// Brings every view in line with the fields, the hidden ones too, so it can be called after any
// change and as often as wanted. Whoever changes one of the state fields must call it afterwards.
void BootScreen::_refresh() {
    switch (view()) {
        case View::progress: _stack->setCurrentWidget(_progressView); break;
        case View::gate: _stack->setCurrentWidget(_gateView); break;
        case View::failure: _stack->setCurrentWidget(_failureView); break;
    }
    _spinner->setRunning(_resuming);
    // Attempt 1 reads "Resuming session…"; from attempt 2 on it reads "Still trying…".
    _progressText->setText(_attempt <= 1 ? QStringLiteral("Resuming session…") : QStringLiteral("Still trying…"));
    const ErrorCopy copy = _errorCopy(_failure);
    _failureTitle->setText(copy.title);
    _failureBody->setText(copy.body);
    const QString error = _errorText.value_or(QString());
    // At most three lines, the rest cut with an ellipsis.
    const QString shown = cutToLines(error, _failureError->font(), kViewWidth, 3);
    _failureError->setText(shown);
    // The tooltip keeps the full error, so what the three-line cut removes can still be read.
    _failureError->setToolTip(error);
    _failureError->setVisible(_errorText.has_value());
    // After a rejection the same token would be refused again, and _connect has cleared the stored
    // ones, so only "Sign in instead" is offered.
    _retry->setVisible(_failure != platform::ConnectFailure::rejected);
}

// The theme scope is looked up when the screen is shown, not in the constructor. A screen can be
// shown more than once; the unique connection keeps a later show from connecting a second time and
// applying each theme change twice.
void BootScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* scope = ui::AppThemeScope::maybeOf(this))
        connect(scope, &ui::AppThemeScope::changed, this, &BootScreen::_applyTheme, Qt::UniqueConnection);
    _applyTheme();
}

// Runs on each show and on each theme change. Texts are coloured through the WindowText palette
// role, which QLabel draws with; the copied palette keeps the other roles as they were.
void BootScreen::_applyTheme() {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const ui::AppSurfaces& s = theme.surfaces();
    const auto colour = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    for (QLabel* l : {_progressText, _gateTitle, _failureTitle}) colour(l, s.text);
    for (QLabel* l : {_gateBody, _failureBody}) colour(l, s.textSecondary);
    colour(_failureError, s.textMuted);
    _spinner->setColor(theme.status().accent);
}

void BootScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The brush is made for the whole rectangle and the whole rectangle is filled, whichever part
    // the paint event asked for, so a partial repaint matches what is around it.
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

// False as well when the screen sits in no navigator. Sequences ask this after a wait in addition
// to the life check: a screen can be alive and yet covered or replaced by another.
bool BootScreen::_stillShown() const {
    const ui::Navigator* nav = ui::Navigator::of(this);
    return nav && nav->isCurrent(this);
}

// Does nothing when this screen is no longer the current one, so a sequence that ends late cannot
// replace whatever the user has moved on to.
void BootScreen::_goLogin(std::optional<QString> message, std::optional<QString> initialEmail) {
    ui::Navigator* nav = ui::Navigator::of(this);
    if (!nav || !nav->isCurrent(this)) return;
    LoginScreen* login = makeLoginScreen(_services, std::move(message), std::move(initialEmail));
    nav->pushReplacement(login);
    noteWhenSettled(nav, login, QStringLiteral("[Startup] login screen interactive"));
}

// The sequences: the start, the connect attempts, the resume from cache, the hand-over
// and the transport start. Every step after a wait checks that the screen is still
// there (and shown) before it touches it.

QCoro::Task<void> BootScreen::_bootstrap() {
    // Decides where a start leads. No stores or no saved token: login without a message.
    // Unreadable token: login with a message, the tokens left in place. Usable or refreshable
    // token: _connect. Expired token that cannot be refreshed: tokens cleared, then login. The
    // login branches emit settled() here, while _connect sees to it on its own.
    const platform::LifeWatch life = _life.watch();
    // A copy in the coroutine's frame: the member goes with the screen, while this one can still
    // be read after a wait.
    const StartupServices services = _services;
    // Guarded: each is looked at again after a wait (a quit may have taken the run's stores).
    const QPointer<platform::PreferenceStore> prefs = services.session.prefs;
    platform::CredentialStore* const credentials = services.session.credentials;
    const QPointer<services::TokenRefresher> refresher = services.session.refresher;
    if (!prefs || !credentials) {
        _goLogin(std::nullopt);
        emit settled();
        co_return;
    }
    services::TokenStore tokens(*credentials, *prefs);
    const services::TokenResult<std::optional<QString>> stored = co_await tokens.jwt();
    // After the wait, life is checked before anything else, as _goLogin and settled() both need
    // the screen.
    if (!life.alive()) co_return;
    if (!stored.ok()) {
        qCWarning(lcBoot).noquote() << "[BootScreen] stored session unreadable:" << stored.error().message;
        _goLogin(kCredentialsUnreadable);
        emit settled();
        co_return;
    }
    if (!stored.value()) {
        _goLogin(std::nullopt);
        emit settled();
        co_return;
    }
    QString token = *stored.value();
    bool canRefresh = false;
    if (refresher) {
        // canRefresh() is asked only after load() has finished, and the guarded pointer is looked
        // at again because the refresher may have gone during the wait.
        co_await refresher->load();
        if (!life.alive()) co_return;
        canRefresh = refresher && refresher->canRefresh();
    }
    if (canRefresh) {
        const bool expired = services::AuthService::isExpired(token);
        const std::optional<QString> fresh = co_await refresher->ensureFresh(expired);
        if (!life.alive()) co_return;
        // Without a fresh token the stored one stays in use, even if it has expired.
        if (fresh) token = *fresh;
    }
    // An expired token still goes on when a refresh is possible. Example: the token has expired
    // and ensureFresh returned nothing, perhaps for want of a network. _connect is then tried with
    // the old token, and if the hub cannot be reached the session may still resume from the cache
    // instead of ending at the login.
    if (!services::AuthService::isExpired(token) || canRefresh) {
        services::AuthService::logTokenLifetime(token);
        // From here on a retry and the emergency shortcut have a token to work with; both do
        // nothing without one.
        _token = token;
        if (services.session.account && prefs)
            co_await services::AccountService::restore(*services.session.account, *prefs);
        if (!life.alive()) co_return;
        co_await _connect(token, 1);
        co_return;
    }
    co_await clearTokens(credentials, prefs);
    if (!life.alive()) co_return;
    _goLogin(kSessionExpired);
    emit settled();
}

// Runs connect attempts one after another, each with a newly built set of services. It ends by
// handing over to the main screen, at the migration gate, at a rejection, or by resuming from the
// cache once the attempts are used up; if the screen has gone or was cut short, it ends quietly.
// On each of these ways the set is either handed on or disposed.
QCoro::Task<void> BootScreen::_connect(QString token, int attempt) {
    const platform::LifeWatch life = _life.watch();
    const StartupServices services = _services;
    const std::shared_ptr<services::SessionHookState> state = _state;
    const QPointer<platform::PreferenceStore> prefs = services.session.prefs;
    platform::CredentialStore* const credentials = services.session.credentials;

    // Reset for each run: a previous one may have left _cutShort set, and the loop below would
    // then return at once after a press on Retry.
    _hubAnswered = false;
    _cutShort = false;
    for (;; ++attempt) {
        // Also the check that follows the retry delay at the bottom of the loop, during which the
        // screen may have been left or an emergency may have arrived.
        if (attempt > services.connect.maxAttempts || !life.alive() || !_stillShown() || _cutShort) co_return;
        showProgress(attempt);
        std::unique_ptr<SessionServices> set;
        // The exception is stored and dealt with after the try block, because C++ does not allow
        // co_await inside a catch handler and the cleanup has to wait.
        std::exception_ptr failure;
        try {
            if (!prefs) throw std::runtime_error(kStoresGone);
            set = buildSessionServices(services.session, state, SessionBuildOrder::boot);
            // Tells _resumeFromCache and _cutShortIfEmergency that services could be built in this
            // run; until then neither does anything.
            _setBuilt = true;
            services::DeviceStore devices(*prefs);
            const platform::PrefResult<QString> deviceId = co_await devices.deviceId();
            require(deviceId, "device id unreadable");
            // The preferences are checked again before each read that follows a wait, as `devices`
            // holds a reference that a quit can leave dangling.
            if (!prefs) throw std::runtime_error(kStoresGone);
            const platform::PrefResult<std::optional<QString>> last = co_await devices.lastAccount();
            require(last, "last account unreadable");
            const QString id = deviceId.value();
            const QString email = services::AuthService::extractEmail(token).value_or(QString());
            const QString fallback = last.value().value_or(QString());
            // Cut short meanwhile for an emergency: no connect starts, the resumed session takes over.
            if (!life.alive() || _cutShort) {
                co_await disposeSessionServices(std::move(set));
                co_return;
            }
            QCoro::Task<void> connecting = set->pageService->connect(id, email, fallback, token);
            // Remembered so that _cutShortIfEmergency can disconnect this hub instead of leaving
            // it to run into its timeout.
            if (life.alive()) _connecting = set->pageService.get();
            // The departing session heard an emergency before this connect began: it waits no longer.
            _cutShortIfEmergency();
            co_await platform::boundedOn(services.bootTimers, std::move(connecting), services.connect.attemptTimeout,
                                         QStringLiteral("connect"));
            // An answer that arrives after the cut does not count: the resume is already under
            // way, and _connecting was emptied by the cut itself. Otherwise _hubAnswered closes
            // the shortcut from here on, since this set can deliver the emergency.
            if (life.alive() && !_cutShort) {
                _hubAnswered = true;
                _connecting = nullptr;
            }
            const QString accountId = services::AuthService::extractAccountUid(token).value_or(QString());
            // A token without an account id is recorded as "no account", not as an account with an
            // empty name.
            const std::optional<QString> recorded =
                accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId);
            if (!prefs) throw std::runtime_error(kStoresGone);
            const platform::PrefStatus noted = co_await services::recordAccountOnBoot(*prefs, recorded);
            require(noted, "account not recorded");
            // Cut short for an emergency: the session resumed without the cloud takes over.
            if (!life.alive() || !_stillShown() || _cutShort) {
                co_await disposeSessionServices(std::move(set));
                co_return;
            }
            // The gate needs a definite "absent" from the key store. Then the set is disposed and
            // the tokens are cleared before the gate appears, so that quitting there leads to the
            // login on the next start, too. Without an account id or a ring the question is not
            // asked and the session goes on.
            if (!accountId.isEmpty() && credentials && prefs && services.session.lanRing) {
                const services::LanKeyStore keys(*credentials, prefs, *services.session.lanRing, accountId);
                const services::LanKeyPresence presence = co_await keys.hasKey();
                if (presence == services::LanKeyPresence::absent) {
                    co_await disposeSessionServices(std::move(set));
                    const QString gateEmail = email;
                    co_await clearTokens(credentials, prefs);
                    if (life.alive() && _stillShown()) {
                        showGate(gateEmail);
                        emit settled();
                    }
                    co_return;
                }
                // A key store that cannot be read is not "no key": the session goes on.
                if (presence == services::LanKeyPresence::unreadable)
                    qCWarning(lcBoot).noquote() << "[BootScreen] LAN key store unreadable: one-time sign-in skipped";
                if (!life.alive() || !_stillShown()) {
                    co_await disposeSessionServices(std::move(set));
                    co_return;
                }
            }
            // Not awaited, so the hand-over does not wait for the history.
            platform::startUnawaited(set->pageService->seedSignalHistory(set->signalStore.get()),
                                     QStringLiteral("boot screen: seedSignalHistory"));
            co_await _handOverToMainScreen(std::move(set), false);
            if (life.alive()) emit settled();
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }

        // The failed attempt's set goes before anything else happens, so the next attempt or the
        // cache resume does not build its services beside the old ones.
        co_await disposeSessionServices(std::move(set));
        const platform::ConnectFailure kind = platform::classifyConnectFailure(failure);
        const QString text = platform::exceptionText(failure);
        qCWarning(lcBoot).noquote() << QStringLiteral("[BootScreen] connect attempt %1 failed (%2): %3")
                                           .arg(attempt)
                                           .arg(platform::connectFailureName(kind), text);
        // A rejection ends the run at once, whatever attempts remain, and is not followed by a
        // cache resume: repeating the same token would not change the answer.
        if (kind == platform::ConnectFailure::rejected) {
            co_await clearTokens(credentials, prefs);
            if (life.alive() && _stillShown()) {
                showFailure(kind, text);
                emit settled();
            }
            co_return;
        }
        // After a cut the failure is an expected result of the disconnect, so it is not shown;
        // _resumeForEmergency decides what the user sees.
        if (!life.alive() || !_stillShown() || _cutShort) co_return;
        // With maxAttempts 3, failures 1 and 2 wait for the retry delay and go round again;
        // failure 3 comes here and tries the cache.
        if (attempt >= services.connect.maxAttempts) {
            // Set although no emergency was heard: it keeps _cutShortIfEmergency from starting a
            // second resume while this one waits.
            _cutShort = true;
            const bool handed = co_await _resumeFromCache(token);
            if (handed || !life.alive()) co_return;
            // The failure shown is that of the last connect; why the resume was declined is only
            // in the log.
            if (_stillShown()) showFailure(kind, text);
            emit settled();
            co_return;
        }
        co_await platform::waitOn(services.bootTimers, services.connect.retryDelay);
    }
}

// Called by the carry's signal and by _connect just after a connect has begun, so an emergency
// heard before that moment is caught as well. It may be called at any time; the conditions below
// make repeated calls harmless.
void BootScreen::_cutShortIfEmergency() {
    services::EmergencyCarry* carry = _services.session.emergencyCarry;
    // Only a route back (a departing session still hears) whose hub has not answered yet: a
    // hub that answers hands the emergency over itself, one that hangs never would. The
    // first start takes the carried emergency as usual.
    if (!carry || !carry->departing() || !carry->holdsEmergency()) return;
    // Nothing to cut when the hub has answered, a resume is already running or the main screen has
    // taken over; nothing to resume when the progress view is not up, or there is no token or no
    // set built yet.
    if (_hubAnswered || _cutShort || _handedOver || !_resuming || !_token || !_setBuilt) return;
    if (!_stillShown()) return;
    // Set before the disconnect below: when that ends the bounded wait in _connect, the coroutine
    // must find the flag and withdraw instead of counting a failed attempt.
    _cutShort = true;
    qCInfo(lcBoot).noquote() << "[BootScreen] the departing session heard an emergency before the hub answered: "
                                "resuming without the cloud now, and routing back once it is answered.";
    // The main screen resumed routes back again as soon as the emergency is answered: the
    // connect cut here ends now, so it needs no spacing.
    if (const std::shared_ptr<CloudRouteBackGate> gate = _services.routeBackGate) {
        gate->lastRouteBackAt.reset();
        gate->routeBackOnceAnswered = true;
    }
    // The connect waits no longer: its set goes now rather than when its bound runs out.
    if (const QPointer<services::SignalRPageService> connecting = std::exchange(_connecting, nullptr))
        platform::startUnawaited(connecting->hubWiring().hub().disconnect(), QStringLiteral("Boot: connect cut short"));
    // On the next turn: the carry is still telling its listeners of the emergency.
    QTimer::singleShot(0, this, [this, token = *_token] {
        _startSequence(_resumeForEmergency(token), QStringLiteral("Boot: resume for an emergency"));
    });
}

// Runs beside the _connect it cut short, which disposes its own set and returns when it sees
// _cutShort. Only this sequence may therefore show a failure.
QCoro::Task<void> BootScreen::_resumeForEmergency(QString token) {
    const platform::LifeWatch life = _life.watch();
    const bool handed = co_await _resumeFromCache(token);
    if (handed || !life.alive() || !_stillShown()) co_return;
    // Nothing could be resumed: the connect it cut short is gone, so the user retries.
    showFailure(platform::ConnectFailure::unreachable, QStringLiteral("the hub did not answer"));
    emit settled();
}

// Builds a session from what the device holds, without connecting to the hub, and returns true
// only if the main screen took it over. On false the set has been disposed, and the caller chooses
// what to show.
QCoro::Task<bool> BootScreen::_resumeFromCache(QString token) {
    const platform::LifeWatch life = _life.watch();
    if (!_setBuilt) co_return false;
    const StartupServices services = _services;
    const QPointer<platform::PreferenceStore> prefs = services.session.prefs;
    if (!prefs) co_return false;
    std::unique_ptr<SessionServices> set = buildSessionServices(services.session, _state, SessionBuildOrder::boot);
    std::exception_ptr failure;
    try {
        services::DeviceStore devices(*prefs);
        const platform::PrefResult<QString> deviceId = co_await devices.deviceId();
        require(deviceId, "device id unreadable");
        if (!prefs) throw std::runtime_error(kStoresGone);
        const platform::PrefResult<std::optional<QString>> last = co_await devices.lastAccount();
        require(last, "last account unreadable");
        const QString id = deviceId.value();
        const QString fallback = last.value().value_or(QString());
        // prepareSession stands where _connect calls connect: it gets the device id, the last
        // account as fallback and the token.
        QCoro::Task<QString> preparing = set->pageService->prepareSession(id, fallback, token);
        const QString account = co_await std::move(preparing);
        Q_UNUSED(account);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure: once the screen has gone or is covered, it no longer matters
    // whether the preparation worked.
    if (!life.alive() || !_stillShown()) {
        co_await disposeSessionServices(std::move(set));
        co_return false;
    }
    if (failure) {
        qCWarning(lcBoot).noquote() << QStringLiteral("[BootScreen] resume declined: ") +
                                           platform::exceptionText(failure);
        co_await disposeSessionServices(std::move(set));
        // Closes both the resume and the emergency shortcut until a new _connect has built a set
        // again.
        if (life.alive()) _setBuilt = false;
        co_return false;
    }
    const bool handed = co_await _handOverToMainScreen(std::move(set), true);
    co_return handed;
}

// Owns the set from here on: it passes to the main screen or is disposed. The local transport is
// started first, as the hand-over takes both. Returns whether the main screen took over.
QCoro::Task<bool> BootScreen::_handOverToMainScreen(std::unique_ptr<SessionServices> set, bool startedWithoutCloud) {
    const platform::LifeWatch life = _life.watch();
    // A guarded pointer, since the transport start waits and the service may go meanwhile.
    const QPointer<services::SignalRPageService> pageService = set ? set->pageService.get() : nullptr;
    co_await _startLanIfPossible(pageService, !startedWithoutCloud);
    if (!life.alive() || !_stillShown()) {
        // A living screen that is no longer shown disposes its transport here. If the screen has
        // gone, its destructor has already started that, and _transport must not be touched.
        if (life.alive() && _transport) co_await disposeTransport(std::move(_transport));
        co_await disposeSessionServices(std::move(set));
        co_return false;
    }
    // Set before the call, because the hand-over replaces this screen and the destructor must then
    // leave the transport alone. If it is refused, the flag goes back, and the destructor is again
    // responsible for a transport still held.
    _handedOver = true;
    const bool handed = handOverFromEntry(this, _services, set, _transport, startedWithoutCloud);
    if (!handed) {
        _handedOver = false;
        co_await disposeSessionServices(std::move(set));
    }
    // After a successful hand-over only locals are used, as the screen may no longer be there.
    co_return handed;
}

// Starts the local transport, at most once per screen: the flag is set before the first wait, so a
// second call returns at once even while the first is still running. `keyStep` is false for a
// session resumed without the cloud, which skips provisioning and the profile refresh.
QCoro::Task<void> BootScreen::_startLanIfPossible(QPointer<services::SignalRPageService> pageService, bool keyStep) {
    if (_transportStarted) co_return;
    _transportStarted = true;
    const platform::LifeWatch life = _life.watch();
    const StartupServices services = _services;
    const std::shared_ptr<services::SessionHookState> state = _state;
    const QPointer<platform::PreferenceStore> prefs = services.session.prefs;
    platform::CredentialStore* const credentials = services.session.credentials;
    if (keyStep && prefs && credentials && services.session.lanRing) {
        services::TokenStore tokens(*credentials, *prefs);
        const services::TokenResult<std::optional<QString>> stored = co_await tokens.jwt();
        // An unreadable token is treated like a missing one: the key step is skipped, but the
        // transport below still starts.
        const QString token = stored.ok() ? stored.value().value_or(QString()) : QString();
        if (!token.isEmpty() && prefs) {
            services::DeviceStore devices(*prefs);
            const platform::PrefResult<std::optional<QString>> chosen = co_await devices.chosenAccount();
            const std::optional<QString> account = chosen.ok() ? chosen.value() : std::nullopt;
            const QString keyAccount = services::AuthService::extractAccountUid(token).value_or(QString());
            if (prefs && services.session.lanRing) {
                const services::LanKeyStore keys(*credentials, prefs, *services.session.lanRing, keyAccount);
                const services::LanKeyProvisioner provisioner(
                    std::make_shared<platform::NetTimeClient>(services.session.netTime), keys,
                    services.session.accountBase);
                // The outcome is logged and nothing more: whatever it is, the transport start
                // follows.
                const services::LanKeyProvisionOutcome outcome = co_await provisioner.ensure(account, token);
                qCInfo(lcBoot).noquote() << "[LanKey] provisioning:" << services::toText(outcome);
            }
            if (services.session.account && prefs) {
                // Not awaited: the profile arrives when the account service answers.
                platform::startUnawaited(
                    services::AccountService::refresh(
                        account, token,
                        std::make_unique<services::AccountService>(
                            *services.session.account, *prefs, services.session.netTime, services.session.accountBase)),
                    QStringLiteral("boot screen: refresh"));
            }
        }
    }
    // Without a bound of its own the start keeps its usual one; the short bound of 2000 ms applies
    // only when the cloud has just failed to answer.
    std::optional<SettingsBound> bound;
    if (!keyStep) bound = SettingsBound{kSettingsBoundWithoutCloud, services.bootTimers};
    std::unique_ptr<services::LanTransport> transport =
        co_await startSessionTransport(services.session, state, pageService, life, bound);
    // The screen went while the transport was starting. Its destructor could not see this
    // transport, which was not yet in _transport, so it is disposed here.
    if (!life.alive()) {
        co_await disposeTransport(std::move(transport));
        co_return;
    }
    _transport = std::move(transport);
}

// _busy swallows further presses while a retry runs; without a token there is nothing to retry.
// The flag is released when the connect ends or the login is shown, unless the screen has gone and
// the field with it.
QCoro::Task<void> BootScreen::_onRetry() {
    if (!_token || _busy) co_return;
    const platform::LifeWatch life = _life.watch();
    _busy = true;
    const StartupServices services = _services;
    QString token = *_token;
    const QPointer<services::TokenRefresher> refresher = services.session.refresher;
    const bool canRefresh = refresher && refresher->canRefresh();
    if (canRefresh) {
        const std::optional<QString> fresh = co_await refresher->ensureFresh(services::AuthService::isExpired(token));
        if (!life.alive()) co_return;
        if (fresh) token = *fresh;
        // Stored back, so that a later retry or an emergency resume uses the fresh token and not
        // the one from the start.
        _token = token;
    }
    // The same rule as at the start: an expired token is still tried as long as a refresh is
    // possible.
    if (!services::AuthService::isExpired(token) || canRefresh) {
        co_await _connect(token, 1);
        if (life.alive()) _busy = false;
        co_return;
    }
    co_await clearTokens(services.session.credentials, services.session.prefs);
    if (!life.alive()) co_return;
    _busy = false;
    _goLogin(kSessionExpired);
    emit settled();
}

// Leaves the failure view for the login. The token clearing has to be waited for, so the rest runs
// in a coroutine that gets the screen, its watch and a copy of the services as parameters, which
// are kept in the coroutine's own frame.
void BootScreen::_onSignInInstead() {
    const StartupServices services = _services;
    // Cleared first, so the next start goes to the login screen too.
    // No captures: a coroutine lambda's captures die at its first suspension.
    platform::startUnawaited(
        [](BootScreen* screen, platform::LifeWatch life, StartupServices s) -> QCoro::Task<void> {
            co_await clearTokens(s.session.credentials, s.session.prefs);
            // `screen` is a plain pointer and may be dangling after the wait; the watch must be
            // asked before it is used.
            if (!life.alive()) co_return;
            screen->_goLogin(std::nullopt);
            emit screen->settled();
        }(this, _life.watch(), services),
        QStringLiteral("boot screen: clear tokens"));
}

// Clears no tokens: _connect did so before it showed the gate.
void BootScreen::_onGateSignIn() {
    _goLogin(std::nullopt, _gateEmail);
    emit settled();
}

}  // namespace corvane::screens
