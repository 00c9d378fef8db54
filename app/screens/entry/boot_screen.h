#pragma once

#include "platform/connect_failure.h"
#include "platform/life_token.h"
#include "screens/session/startup_services.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace corvane::widgets {
class BootSpinner;
class CorvButton;
}  // namespace corvane::widgets

namespace corvane::screens {

// The application's first screen: resumes the stored session when it can (a fresh
// set of session services per connect attempt, the local-network transport, the
// hand-over to the main screen), or sends the user to the login screen. When the
// hub cannot be reached it hands over a session prepared from what the device
// remembers. Owns every service it builds until the hand-over.
class BootScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kViewWidth = 360;

    // `start`: runs the start once shown on the event loop; shots leave it off.
    explicit BootScreen(StartupServices services, QWidget* parent = nullptr, bool start = true);
    ~BootScreen() override;

    // Which view shows: the progress, the migration gate or the failure.
    enum class View { progress, gate, failure };
    View view() const;

    bool resuming() const { return _resuming; }
    bool migrationGate() const { return _migrationGate; }
    int attempt() const { return _attempt; }
    const std::optional<QString>& errorText() const { return _errorText; }
    const std::optional<platform::ConnectFailure>& failure() const { return _failure; }
    const QString& gateEmail() const { return _gateEmail; }
    bool handedOver() const { return _handedOver; }
    const std::shared_ptr<services::SessionHookState>& hookState() const { return _state; }

    QLabel* progressLabel() const { return _progressText; }
    QLabel* titleLabel() const { return _failureTitle; }
    QLabel* bodyLabel() const { return _failureBody; }
    QLabel* errorLabel() const { return _failureError; }
    widgets::CorvButton* retryButton() const { return _retry; }
    widgets::CorvButton* signInInsteadButton() const { return _signInInstead; }
    widgets::CorvButton* gateSignInButton() const { return _gateSignIn; }

    // The title and body of the failure view for a kind (none: the unknown copy).
    struct ErrorCopy {
        QString title;
        QString body;
    };

    // The views as the sequences set them; public for the screenshot tool.
    void showFailure(platform::ConnectFailure failure, std::optional<QString> errorText);
    void showGate(QString email);
    void showProgress(int attempt);

signals:
    // A start, a connect or a retry came to its end (login opened, view changed or handed over).
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static ErrorCopy _errorCopy(std::optional<platform::ConnectFailure> failure);
    // Starts a sequence of the screen as the run's last work when there is one.
    void _startSequence(QCoro::Task<void> task, QString what);
    QCoro::Task<void> _bootstrap();
    QCoro::Task<void> _onRetry();
    void _onSignInInstead();
    void _onGateSignIn();
    void _buildViews();
    void _refresh();
    void _applyTheme();
    bool _stillShown() const;
    void _goLogin(std::optional<QString> message, std::optional<QString> initialEmail = std::nullopt);
    QCoro::Task<void> _connect(QString token, int attempt);
    QCoro::Task<bool> _resumeFromCache(QString token);
    // A route back whose hub has not answered while its departing session heard an emergency:
    // the session resumes without the cloud at once, so the emergency takes over now.
    void _cutShortIfEmergency();
    QCoro::Task<void> _resumeForEmergency(QString token);
    QCoro::Task<bool> _handOverToMainScreen(std::unique_ptr<SessionServices> set, bool startedWithoutCloud);
    QCoro::Task<void> _startLanIfPossible(QPointer<services::SignalRPageService> pageService, bool keyStep);

    StartupServices _services;
    std::shared_ptr<services::SessionHookState> _state;
    bool _resuming = true;
    std::optional<QString> _errorText;
    std::optional<platform::ConnectFailure> _failure;
    std::optional<QString> _token;
    int _attempt = 1;
    bool _migrationGate = false;
    QString _gateEmail;
    std::unique_ptr<services::LanTransport> _transport;
    bool _transportStarted = false;
    bool _handedOver = false;
    // A connect attempt built a set (the resume needs one to have been tried).
    bool _setBuilt = false;
    bool _busy = false;
    // The connect's hub answered; the connect was cut short.
    bool _hubAnswered = false;
    bool _cutShort = false;
    // The page service of the connect under way.
    QPointer<services::SignalRPageService> _connecting;

    QStackedLayout* _stack = nullptr;
    QWidget* _progressView = nullptr;
    QWidget* _gateView = nullptr;
    QWidget* _failureView = nullptr;
    widgets::BootSpinner* _spinner = nullptr;
    QLabel* _progressText = nullptr;
    QLabel* _gateTitle = nullptr;
    QLabel* _gateBody = nullptr;
    QLabel* _failureTitle = nullptr;
    QLabel* _failureBody = nullptr;
    QLabel* _failureError = nullptr;
    widgets::CorvButton* _retry = nullptr;
    widgets::CorvButton* _signInInstead = nullptr;
    widgets::CorvButton* _gateSignIn = nullptr;
    platform::LifeToken _life;
};

// The boot screen for the run's start-up services.
QWidget* makeBootScreen(const StartupServices& services, QWidget* parent = nullptr);

}  // namespace corvane::screens
