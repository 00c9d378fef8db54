// The boot screen's views: progress, migration gate and failure.

#include "screens/entry/boot_screen.h"

#include "screens/entry/login_screen.h"
#include "services/lan/lan_transport.h"
#include "ui/navigator.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/boot_spinner.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// The button's shadow is painted beside it: room for it on both sides of a view.
constexpr int kShadowRoom = 24;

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
    column->addStretch(1);
    return column;
}

widgets::CorvButton* button(QWidget* parent, const QString& text, const QString& key, widgets::CorvStyleFor style,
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
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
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

}  // namespace

BootScreen::BootScreen(StartupServices services, QWidget* parent, bool start)
    : QWidget(parent),
      _services(std::move(services)),
      _state(std::make_shared<SessionHookState>(QStringLiteral("[BootScreen]"))) {
    setObjectName(QStringLiteral("boot-screen"));
    buildViews();
    refresh();
    // After the constructor, so the screen is in its navigator before the first wait ends.
    if (start) QTimer::singleShot(0, this, [this] { _bootstrap(); });
}

BootScreen::~BootScreen() {
    // What did not reach the main screen stops here; the sets were disposed by their sequences.
    if (!_handedOver && _transport) auto disposing = disposeTransport(std::move(_transport));
}

void BootScreen::buildViews() {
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
        button(_gateView, QStringLiteral("Sign in"), QStringLiteral("boot-gate-sign-in"), ui::accentStyle, 56);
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
    _retry = button(_failureView, QStringLiteral("Retry"), QStringLiteral("boot-retry"), ui::accentStyle, 56);
    _retry->setOnPressed([this] { _onRetry(); });
    _signInInstead = button(_failureView, QStringLiteral("Sign in instead"), QStringLiteral("boot-sign-in-instead"),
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

BootScreen::View BootScreen::view() const {
    if (_resuming) return View::progress;
    if (_migrationGate) return View::gate;
    return View::failure;
}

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

void BootScreen::showProgress(int attempt) {
    _resuming = true;
    _errorText.reset();
    _attempt = attempt;
    refresh();
}

void BootScreen::showFailure(platform::ConnectFailure failure, std::optional<QString> errorText) {
    _resuming = false;
    _migrationGate = false;
    _failure = failure;
    _errorText = std::move(errorText);
    refresh();
}

void BootScreen::showGate(QString email) {
    _gateEmail = std::move(email);
    _resuming = false;
    _migrationGate = true;
    refresh();
}

void BootScreen::refresh() {
    switch (view()) {
        case View::progress: _stack->setCurrentWidget(_progressView); break;
        case View::gate: _stack->setCurrentWidget(_gateView); break;
        case View::failure: _stack->setCurrentWidget(_failureView); break;
    }
    _spinner->setRunning(_resuming);
    _progressText->setText(_attempt <= 1 ? QStringLiteral("Resuming session…") : QStringLiteral("Still trying…"));
    const ErrorCopy copy = _errorCopy(_failure);
    _failureTitle->setText(copy.title);
    _failureBody->setText(copy.body);
    const QString error = _errorText.value_or(QString());
    // At most three lines, the rest cut with an ellipsis.
    const QString shown = cutToLines(error, _failureError->font(), kViewWidth, 3);
    _failureError->setText(shown);
    _failureError->setToolTip(error);
    _failureError->setVisible(_errorText.has_value());
    _retry->setVisible(_failure != platform::ConnectFailure::rejected);
}

void BootScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* scope = ui::AppThemeScope::maybeOf(this))
        connect(scope, &ui::AppThemeScope::changed, this, &BootScreen::applyTheme, Qt::UniqueConnection);
    applyTheme();
}

void BootScreen::applyTheme() {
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
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

bool BootScreen::stillShown() const {
    const ui::Navigator* nav = ui::Navigator::of(this);
    return nav && nav->isCurrent(this);
}

void BootScreen::_goLogin(std::optional<QString> message, std::optional<QString> initialEmail) {
    ui::Navigator* nav = ui::Navigator::of(this);
    if (!nav || !nav->isCurrent(this)) return;
    LoginScreen* login = makeLoginScreen(_services, std::move(message), std::move(initialEmail));
    nav->pushReplacement(login);
    noteWhenSettled(nav, login, QStringLiteral("[Startup] login screen interactive"));
}

}  // namespace corvane::screens
