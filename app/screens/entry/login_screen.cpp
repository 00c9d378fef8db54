/*
 * Shows the sign-in form and runs the sign-in behind it. The button and the return key in the
 * password and device name fields lead to _submit, which starts _connect; that coroutine signs in,
 * settles the account, stores the session and hands the services to the main screen. The busy flag
 * keeps a second attempt from starting meanwhile. Since the screen can be destroyed during a wait,
 * the coroutines copy what they need beforehand and ask a life watch before they touch widgets
 * again. A failure comes back to the form as a friendly text.
 */
#include "screens/entry/login_screen.h"

#include "platform/connect_failure.h"
#include "platform/last_work.h"
#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "platform/url/url_opener.h"
#include "screens/entry/login_sign_in.h"
#include "screens/entry/login_theme_chooser.h"
#include "screens/entry_log.h"
#include "services/app/web_addresses.h"
#include "services/auth/account_service.h"
#include "services/auth/account_state.h"
#include "services/device/computer_key_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_shared_ring.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/account_chooser.h"
#include "widgets/corv_button.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace corvane::screens {
namespace {

// Used in two places: when the stored name yields no value, and when the field is blank at
// sign-in.
const QString kDefaultDeviceName = QStringLiteral("Corvane Device");
constexpr std::chrono::milliseconds kNoteDuration{4000};
// Added on both sides of the form: its maximum width grows by 2 * 24 = 48 pixels and the column
// margins take the same 48 back, so the fields keep kFormWidth.
constexpr int kLoginShadowRoom = 24;

// An eye, struck through while the password is hidden.
QIcon eyeIcon(const QColor& color, bool struck) {
    // 40 device pixels at a ratio of 2 make a canvas of 20 by 20 logical units, so the coordinates
    // below run from 0 to 20 with the pupil centred at 10, 10.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    QPainterPath lid;
    // Two quadratic curves form the lid. A curve passes halfway to its control point, so with
    // controls at y 2 and y 18 the eye reaches from y 6 to y 14.
    lid.moveTo(2, 10);
    lid.quadTo(10, 2, 18, 10);
    lid.quadTo(10, 18, 2, 10);
    p.drawPath(lid);
    p.setBrush(color);
    p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
    if (struck) p.drawLine(QPointF(3, 17), QPointF(17, 3));
    return QIcon(pixmap);
}

// Opens the sign-up page when the line is clicked anywhere.
class ClickFilter final : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), _onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false passes the event on to the label. The type is tested first because the
        // cast below is valid for mouse events alone.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        _onClick();
        return true;
    }

private:
    std::function<void()> _onClick;
};

}  // namespace

LoginScreen::LoginScreen(LoginScreenDeps deps, std::optional<QString> message, std::optional<QString> initialEmail,
                         QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("login-screen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Sign-in screen"));
    auto* scroll = new QScrollArea(this);
    // A Tab stop: a screen reader names it by what it holds.
    scroll->setAccessibleName(QStringLiteral("Sign in"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The screen paints the theme's background; the scroll area stays see-through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Creates the fields, labels and button that the rest of the constructor uses, so it has to
    // come before the e-mail, error and focus are set. The scroll area takes ownership of the
    // returned page.
    scroll->setWidget(_buildForm());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    _error = std::move(message);
    const QString email = initialEmail.value_or(QString()).trimmed();
    if (!email.isEmpty()) {
        _email->setText(email);
        _startOnPassword = true;
    }
    // The parameter is taken by value, so a copy of _error goes in and is moved back into the
    // member; this call is what puts the opening message on the label.
    _setError(_error);
    _setObscured(true);
    // First focus: the password when an e-mail was given, else the e-mail.
    setFocusProxy(_startOnPassword ? _password : _email);
    // Runs on after the constructor returns; the device name field stays empty until the stored
    // name arrives.
    platform::startUnawaited(_loadDeviceName(), QStringLiteral("login screen: _loadDeviceName"));
}

// Ending the life turns the watches held by waiting coroutines to not alive, which is how
// _connect, _loadDeviceName and _chooseAccount learn that the widgets are gone.
LoginScreen::~LoginScreen() { _life.end(); }

// Returns the page without a parent, so the caller has to give it an owner. The error, eye and
// theme-dependent texts stay blank here and are filled by _setError, _setObscured and _applyTheme.
QWidget* LoginScreen::_buildForm() {
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 32, 0, 32);
    auto* form = new QWidget(page);
    form->setObjectName(QStringLiteral("login-form"));
    // The button's shadow is painted beside it, inside the form: room for it on both sides.
    form->setMaximumWidth(kFormWidth + 2 * kLoginShadowRoom);
    // With stretches of 1, 100 and 1 the form takes nearly the whole width of a narrow window;
    // once it reaches its maximum width, the two outer stretches share the rest and keep it
    // centred.
    outer->addStretch(1);
    outer->addWidget(form, 100);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(kLoginShadowRoom, 0, kLoginShadowRoom, 0);
    column->setSpacing(12);
    column->addStretch(1);

    _title = new QLabel(QStringLiteral("Corvane"), form);
    _title->setObjectName(QStringLiteral("login-title"));
    ui::setTextStyle(_title, ui::TextStyle::hero);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);

    _signup = new QLabel(form);
    _signup->setObjectName(QStringLiteral("login-signup"));
    _signup->setWordWrap(true);
    _signup->setAlignment(Qt::AlignCenter);
    _signup->setTextFormat(Qt::RichText);
    _signup->setCursor(Qt::PointingHandCursor);
    // The filter is a child of the label it watches, so it goes when the label does.
    _signup->installEventFilter(new ClickFilter(_signup, [this] { openSignupWeb(); }));
    column->addWidget(_signup);

    _email = _field(QStringLiteral("Email"), form, column, QStringLiteral("login-email"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    connect(_email, &QLineEdit::returnPressed, this, &LoginScreen::_advanceToPassword);

    _password = _field(QStringLiteral("Password"), form, column, QStringLiteral("login-password"));
    // Added without an icon, because _setObscured draws one that matches both the theme and the
    // hidden state.
    _eye = _password->addAction(QIcon(), QLineEdit::TrailingPosition);
    _eye->setObjectName(QStringLiteral("login-password-eye"));
    connect(_eye, &QAction::triggered, this, [this] { _setObscured(!_obscurePassword); });
    connect(_password, &QLineEdit::returnPressed, this, &LoginScreen::_submit);

    _deviceName = _field(QStringLiteral("Device name"), form, column, QStringLiteral("login-device-name"));
    connect(_deviceName, &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    _hint = new QLabel(QStringLiteral("Names this device on the network."), form);
    ui::setTextStyle(_hint, ui::TextStyle::small);
    column->addWidget(_hint);

    _connectButton = new widgets::CorvButton(QStringLiteral("Connect"), ui::accentStyle, form);
    _connectButton->setObjectName(QStringLiteral("login-connect"));
    // Shares _submit with the return key, so the busy check there covers both ways in.
    _connectButton->setOnPressed([this] { _submit(); });
    column->addSpacing(8);
    column->addWidget(_connectButton);

    _errorLabel = new QLabel(form);
    _errorLabel->setObjectName(QStringLiteral("login-error"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(_errorLabel);

    _themeChooser = new LoginThemeChooser(form);
    column->addSpacing(12);
    column->addWidget(_themeChooser);
    column->addStretch(1);
    return page;
}

// Adds a caption and a line edit to the column and returns the edit. The captions share one object
// name, by which _applyTheme finds them to colour them. The column is cast without a check, so a
// caller has to pass a QVBoxLayout.
QLineEdit* LoginScreen::_field(const QString& label, QWidget* form, QLayout* column, const QString& key) {
    auto* caption = new QLabel(label, form);
    caption->setObjectName(QStringLiteral("login-caption"));
    ui::setTextStyle(caption, ui::TextStyle::meta);
    auto* field = new QLineEdit(form);
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->setMinimumHeight(44);
    ui::setTextStyle(field, ui::TextStyle::subtitle, QFont::Normal);
    caption->setBuddy(field);
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(caption);
    box->addWidget(field);
    static_cast<QVBoxLayout*>(column)->addLayout(box);
    return field;
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The start-up benchmark reads this line: the screen is laid out and on its way in.
    if (!_shownOnce) {
        _shownOnce = true;
        // A zero timer runs on a later turn of the event loop, so the line is written after this
        // show event has been handled. The flag keeps later shows from writing it again.
        QTimer::singleShot(0, this, [] { qCInfo(lcStartup).noquote() << "[Startup] login screen shown"; });
    }
    // The scope is looked up at show time and may be missing. The unique connection matters
    // because this event can come more than once, and a second connection would run _applyTheme
    // twice for one change.
    if (auto* scope = ui::AppThemeScope::maybeOf(this))
        connect(scope, &ui::AppThemeScope::changed, this, &LoginScreen::_applyTheme, Qt::UniqueConnection);
    _applyTheme();
    QWidget* first = _startOnPassword ? _password : _email;
    // Deferred until the event loop runs again, so the focus is set after the show has finished.
    // The field itself is the timer's context, so the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
}

// Runs on show and on each theme change, so it has to be repeatable: it sets whole values and adds
// nothing to earlier ones. The sign-up line is rebuilt too, because its host depends on the
// theme's pack.
void LoginScreen::_applyTheme() {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const ui::AppSurfaces& s = theme.surfaces();
    const QString host = QUrl(services::signupWebUrlFor(theme.pack())).host();
    _signup->setText(
        QStringLiteral("New to Corvane? Visit <u>%1</u> to set up your account.").arg(host.toHtmlEscaped()));
    if (s.titleShadow) {
        // The label owns its effect and deletes the former one when another is set, so repeated
        // theme changes do not pile up shadows. Setting null, as below, removes it.
        auto* shadow = new QGraphicsDropShadowEffect(_title);
        shadow->setColor(s.titleShadow->color);
        shadow->setOffset(s.titleShadow->offset);
        shadow->setBlurRadius(s.titleShadow->blurRadius);
        _title->setGraphicsEffect(shadow);
    } else {
        _title->setGraphicsEffect(nullptr);
    }
    // Changes the text colour alone and leaves the other palette roles of the widget as they were.
    const auto colour = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    colour(_title, s.text);
    colour(_signup, s.textSecondary);
    colour(_hint, s.textMuted);
    colour(_errorLabel, theme.status().bad);
    const QString sheet = ui::textFieldSheet(theme);
    for (QLineEdit* field : {_email, _password, _deviceName}) field->setStyleSheet(sheet);
    for (QLabel* caption : findChildren<QLabel*>(QStringLiteral("login-caption"))) colour(caption, s.text);
    // Passes the current state back in, which redraws the eye in the new icon colour without
    // revealing or hiding the password.
    _setObscured(_obscurePassword);
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

// Without preferences the field is left as it is. The store lives in the coroutine's own frame, so
// it outlasts the wait even if the screen does not.
QCoro::Task<void> LoginScreen::_loadDeviceName() {
    if (!_deps.prefs) co_return;
    const platform::LifeWatch life = _life.watch();
    services::DeviceStore store(*_deps.prefs);
    const platform::PrefResult<QString> name = co_await store.deviceName();
    if (!life.alive()) co_return;
    _deviceName->setText(name.valueOr(kDefaultDeviceName));
}

// A screen outside a navigator counts as shown. Inside one, it has to be the current screen, so a
// login covered or replaced by another screen no longer shows errors or notes.
bool LoginScreen::_stillShown() const {
    const ui::Navigator* nav = ui::Navigator::of(this);
    return !nav || nav->isCurrent(this);
}

// The one place that changes the hidden state, so that the flag, echo mode, input hints, tooltip
// and icon stay in step. It needs both _password and _eye to exist.
void LoginScreen::_setObscured(bool obscured) {
    _obscurePassword = obscured;
    _password->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // No smart punctuation or prediction while the text is hidden.
    _password->setInputMethodHints(obscured ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                            : Qt::ImhNoPredictiveText);
    _eye->setToolTip(obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    _eye->setIcon(eyeIcon(ui::AppThemeLookup::of(this).surfaces().icon, obscured));
}

// Locks the inputs for the length of an attempt. The flag is needed beside the disabled widgets,
// because _submit, _advanceToPassword and _connect test it themselves.
void LoginScreen::_setBusy(bool busy) {
    _busy = busy;
    for (QLineEdit* field : {_email, _password, _deviceName}) field->setEnabled(!busy);
    _eye->setEnabled(!busy);
    _connectButton->setEnabled(!busy);
    _connectButton->setLabel(busy ? QStringLiteral("Connecting…") : QStringLiteral("Connect"));
}

// An empty text hides the label just as no text does, so a blank message leaves no gap in the
// form.
void LoginScreen::_setError(std::optional<QString> error) {
    _error = std::move(error);
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value() && !_error->isEmpty());
}

void LoginScreen::_submit() {
    if (_busy) return;
    // As last work: a quit meanwhile lets the attempt dispose what it made (bounded).
    if (_deps.lastWork)
        _deps.lastWork->start(_connect(), QStringLiteral("Sign-in"));
    else
        platform::startUnawaited(_connect(), QStringLiteral("login screen: _connect"));
}

void LoginScreen::_advanceToPassword() {
    if (_busy) return;
    _password->setFocus(Qt::TabFocusReason);
}

void LoginScreen::openSignupWeb() {
    const QUrl url(services::signupWebUrlFor(ui::AppThemeLookup::of(this).pack()));
    bool opened = false;
    try {
        // A missing opener, an opener that returns false and a standard exception from it end
        // alike: opened stays false and the user gets the note below.
        opened = _deps.urlOpener && _deps.urlOpener->open(url);
    } catch (const std::exception& e) {
        qCWarning(lcLogin) << "sign-up page did not open:" << e.what();
    }
    if (opened || !_stillShown()) return;
    if (auto* messenger = ui::SnackBarMessenger::of(this)) {
        ui::SnackBar note;
        note.text = QStringLiteral("Couldn't open the link");
        note.duration = kNoteDuration;
        note.key = QStringLiteral("login-open-failed");
        messenger->show(std::move(note));
    }
}

// Rethrows the stored exception to pick a text by its type, so the pointer must not be null. Types
// without a catch of their own drop through to the connection check. For example, a refusal with
// the reason "no_account" gives the same text as NoAccountException, while one with another reason
// gives kRefusedText.
QString LoginScreen::friendlyError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const services::AuthException&) {
        return QStringLiteral("Email or password is incorrect. Please check and try again.");
    } catch (const NoAccountException&) {
        return kNoAccountText;
    } catch (const services::SignInRefusedException& refused) {
        if (refused.reason() == QLatin1String("no_account")) return kNoAccountText;
        return kRefusedText;
    } catch (const services::DeviceIdTakenException&) {
        return kRefusedText;
    } catch (...) {
    }
    if (platform::classifyConnectFailure(failure) == platform::ConnectFailure::unreachable)
        return QStringLiteral("Couldn’t reach Corvane. Check your internet connection and try again.");
    return QStringLiteral("Sign-in failed. Please try again.");
}

// One whole sign-in attempt: sign in, settle the account, reconcile local data, connect the
// session, store it, hand over. Steps report failure by throwing, so the first one that fails
// skips the rest and lands in the catch blocks, after which the session is disposed and the form
// unlocked.
QCoro::Task<void> LoginScreen::_connect() {
    if (_busy) co_return;
    const platform::LifeWatch life = _life.watch();
    // Set before the first wait, so a second submit that arrives while this attempt is suspended
    // finds the flag and returns.
    _setBusy(true);
    _setError(std::nullopt);
    // Everything used after a wait is copied now: the screen may go meanwhile.
    const LoginScreenDeps deps = _deps;
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    QString deviceName = _deviceName->text().trimmed();
    if (deviceName.isEmpty()) deviceName = kDefaultDeviceName;
    // Made on the first attempt and reused by later ones. The local copy of the shared pointer
    // keeps the service alive through the waits even if the screen and its member are gone.
    if (!_auth) _auth = std::make_shared<services::AuthService>(deps.netTime, deps.brokerUrl, deps.accountUrl);
    const std::shared_ptr<services::AuthService> auth = _auth;

    // A fresh set of session services for this attempt.
    std::unique_ptr<LoginSession> session = deps.makeSession ? deps.makeSession() : nullptr;
    std::exception_ptr failure;
    bool cancelled = false;
    bool handedOver = false;
    try {
        // Tested inside the try, so that a missing store takes the common failure path and the
        // session built above still gets disposed.
        if (!deps.prefs || !deps.credentials || !deps.account || !deps.lanRing) {
            throw std::runtime_error("sign-in services missing");
        }
        // After each wait below, the stores are looked at again before they are read: each
        // step's device store is made anew (signInDeviceStore), none is kept across a wait.
        const platform::PrefStatus named = co_await signInDeviceStore(deps).setDeviceName(deviceName);
        requireSignIn(named, "device name not stored");
        const platform::PrefResult<QString> id = co_await signInDeviceStore(deps).deviceId();
        requireSignIn(id, "device id unreadable");
        QString deviceId = id.value();
        services::ComputerKeyStore keys(*deps.credentials);
        const platform::PrefResult<QString> key = co_await keys.keyFor(deviceId);
        requireSignIn(key, "this computer's key unreadable");
        std::optional<services::SignInResult> answered;
        // A coroutine may not co_await inside a catch handler, so the handler just records the
        // fact and the second sign-in happens after it.
        bool idTaken = false;
        try {
            QCoro::Task<services::SignInResult> signingIn = auth->signIn(email, password, deviceId, key.value());
            services::SignInResult first = co_await std::move(signingIn);
            answered = std::move(first);
        } catch (const services::DeviceIdTakenException&) {
            idTaken = true;
        }
        if (idTaken) {
            // This computer lost the key kept beside its id: it signs in once more as a new computer.
            qCInfo(lcLogin).noquote() << "[Login] this computer's id is another computer's; signing in as a new one";
            // The retry happens once. If the renewed id is refused as taken too, that exception
            // reaches the outer catch and is shown as kRefusedText.
            const platform::PrefResult<QString> renewed = co_await signInDeviceStore(deps).renewDeviceId();
            requireSignIn(renewed, "device id not renewed");
            deviceId = renewed.value();
            const platform::PrefResult<QString> newKey = co_await keys.keyFor(deviceId);
            requireSignIn(newKey, "this computer's key not stored");
            QCoro::Task<services::SignInResult> signingInAgain =
                auth->signIn(email, password, deviceId, newKey.value());
            services::SignInResult again = co_await std::move(signingInAgain);
            answered = std::move(again);
        }
        // One of the two sign-ins has filled the optional by now, since every other way out of
        // them is an exception.
        const services::SignInResult result = std::move(*answered);
        services::AuthService::logTokenLifetime(result.jwt);

        // An account id in the answer is used as it is. The user is asked just when it is empty
        // and the sign-in went by the worker path; on another path the id may stay empty.
        QString accountId = result.accountUid.value_or(QString());
        std::optional<QString> chosen;
        if (accountId.isEmpty() && result.path == services::SignInPath::worker) {
            // _chooseAccount is a member and reads this screen, so it must not be called after the
            // screen has gone; the attempt then ends as cancelled, not failed.
            if (!life.alive()) throw SignInCancelledException();
            const std::optional<QString> choice = co_await _chooseAccount(result.jwt);
            if (!choice) throw SignInCancelledException();
            accountId = *choice;
            chosen = choice;
        }
        // Called without a choice as well, passing none, so the step runs on each sign-in that
        // gets this far. The value is set just when the user had to be asked or a single account
        // was taken from the list.
        const platform::PrefStatus storedChoice = co_await signInDeviceStore(deps).setChosenAccount(chosen);
        requireSignIn(storedChoice, "chosen account not stored");
        // The stores are dereferenced right below, and several waits have passed since they were
        // tested at the top.
        requireSignInStores(deps);

        const services::AccountStateStores stores{*deps.prefs, *deps.credentials, *deps.lanRing, *deps.account};
        // An empty id is turned into none, so that the reconciling never receives an empty string
        // as if it were an account.
        const std::optional<QString> reconcileId =
            accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId);
        const platform::PrefResult<bool> reconciled =
            co_await services::reconcileAccountOnLogin(stores, result.legacyAccount, reconcileId);
        requireSignIn(reconciled, "account data not reconciled");

        LoginSignedIn signedIn{result,   deviceId,  email,
                               password, accountId, QPointer<QWidget>(life.alive() ? this : nullptr)};
        // The connect has no time-out of its own.
        if (session) co_await session->connect(signedIn);
        // Comes after the connect, so a connect that throws leaves this session unstored. It does
        // not ask whether the screen is alive: a sign-in that succeeded is stored even when the
        // screen went meanwhile.
        co_await storeSignedInSession(deps, signedIn, chosen);
        // handOver is given the screen itself, so it has to be alive and current here. Otherwise
        // the session stays with this attempt and is disposed below.
        if (session && life.alive() && _stillShown()) {
            const bool handed = co_await session->handOver(this, life);
            handedOver = handed;
        }
    } catch (const SignInCancelledException&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Placed after the handlers because it waits. It covers failure, cancelling, a screen that has
    // gone and a hand-over that returned false; after a successful one the services belong to the
    // main screen.
    if (session && !handedOver) co_await session->dispose();

    if (failure) {
        const QString line =
            QStringLiteral("sign-in failed (%1): %2").arg(signInFailureType(failure), signInFailureText(failure));
        qCWarning(lcLogin).noquote() << line;
        qInfo().noquote() << "[Login]" << line;
        // The failure is logged in any case, but the text reaches the form just while the screen
        // lives and is current.
        if (life.alive() && _stillShown()) _setError(friendlyError(failure));
    } else if (cancelled && life.alive() && _stillShown()) {
        _setError(std::nullopt);
    }
    // Also reached after a hand-over if the screen still lives. The form is unlocked before the
    // signal goes out, so a listener can start another attempt at once.
    if (life.alive()) {
        _setBusy(false);
        emit signInEnded();
    }
}

// Finds the account to use when the sign-in named none. No value means that the choice was given
// up or the screen is no longer shown, which _connect treats as cancelled; an account list without
// a usable entry throws NoAccountException instead.
QCoro::Task<std::optional<QString>> LoginScreen::_chooseAccount(QString accessToken) {
    const platform::LifeWatch life = _life.watch();
    const LoginScreenDeps deps = _deps;
    if (!deps.account || !deps.prefs) throw std::runtime_error("no account service");

    std::optional<QList<models::AccountChoice>> listed;
    {
        auto lister =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        // Holding the exception lets dispose run on success and failure alike before the error
        // goes on to _connect.
        std::exception_ptr failure;
        try {
            listed = co_await lister->listAccounts(accessToken);
        } catch (...) {
            failure = std::current_exception();
        }
        lister->dispose();
        if (failure) std::rethrow_exception(failure);
    }
    // No list differs from an empty list: the first is reported as a network failure, the second
    // as having no account.
    if (!listed) throw platform::NetworkFailureException(platform::HttpFailureKind::timeout, "accounts unavailable");

    QList<models::AccountChoice> kept;
    // Removed accounts are dropped before counting. Of three entries with one removed, two are
    // left and the user is asked; with two removed, the one left is taken without asking.
    for (const models::AccountChoice& choice : *listed)
        if (choice.status() != QLatin1String("removed")) kept.append(choice);
    if (kept.isEmpty()) throw NoAccountException();
    // Returns before the names are fetched, as they serve the chooser alone.
    if (kept.size() == 1) co_return kept.first().uid();

    QList<models::AccountChoice> named;
    {
        auto names =
            std::make_unique<services::AccountService>(*deps.account, *deps.prefs, deps.netTime, deps.accountUrl);
        std::exception_ptr failure;
        try {
            // One request after the other, as the service expects.
            for (const models::AccountChoice& choice : kept) {
                const QString uid = choice.uid();
                const std::optional<QString> name = co_await names->nameOf(uid, accessToken);
                named.append(choice.withName(name));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached after the last name or the first failure. One failed name request ends the whole
        // choice, and the names gathered so far are discarded.
        names->dispose();
        if (failure) std::rethrow_exception(failure);
    }
    // The requests may have taken a while, so the screen is tested again before a chooser is
    // opened on it.
    if (!life.alive() || !_stillShown()) co_return std::nullopt;
    // When set, this function stands in for the built-in chooser. It gets the same list and its
    // answer is used in the same way, no value included.
    if (deps.chooseAmong) {
        const std::optional<QString> picked = co_await deps.chooseAmong(this, named);
        co_return picked;
    }
    const std::optional<QString> picked = co_await widgets::showAccountChooser(this, named);
    co_return picked;
}

}  // namespace corvane::screens
