#pragma once

// Sending the composed page from the board: the empty-message note, one send at
// a time, the red failure bar with RETRY and the outcome notes. A page whose
// post failed is sent again under its own signal id while its content stays the
// same, so computers that already alerted for it do not alert twice.

#include "models/board/board_selection.h"
#include "platform/life_token.h"
#include "services/page/page_senders.h"
#include "ui/snack_bar.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}
namespace corvane::ui {
class BottomBars;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

struct BoardSendDeps {
    services::SignalRPageService* page = nullptr;  // required
    // Notes and bars; null: none shown.
    QPointer<ui::SnackBarMessenger> messenger;
    // Whether the screen is still shown; null: as long as the controller lives.
    std::function<bool()> shown;
    // Whether the screen still lives, shown or covered; null: as long as the controller lives.
    std::function<bool()> live;
    // While the compact panel shows, outcomes are its short forms.
    std::function<bool()> compactPanelShows;
    // With no picks: whether the typed message answers the banner's page.
    std::function<bool(const QString& message)> typedAnswer;
    // After such an answer was sent: follow and acknowledge the page; whether it is acknowledged.
    std::function<QCoro::Task<bool>(QString message)> completeAnswer;
    // Whether the undo bar is live (an acknowledged answer then shows no note).
    std::function<bool()> undoBarLive;
    // After a page was sent (not an answer): the people it names.
    std::function<void(const QString& message, const QStringList& values)> afterSent;
    // After every successful send, answers too (the mini window comes back).
    std::function<void()> afterAnySend;
    // The screen's bars, so that undo bars wait behind the failure bar; null: bars of its own.
    ui::BottomBars* bars = nullptr;
};

// A page whose post failed: sent again with the same id while nothing changed.
struct FailedPage {
    QStringList values;
    QString message;
    QStringList sounds;
    QString signalId;
    QString channelId;
};

class BoardSendController final : public QObject {
    Q_OBJECT

public:
    static inline const QString kEmptyNote = QStringLiteral("Type or pick a message first");
    static inline const QString kFailedText = QStringLiteral("Send failed. Tap Send to retry");
    static inline const QString kFailedCompactText = QStringLiteral("Not sent");
    // The backend ended this computer's session: sending again cannot help, signing in does.
    static inline const QString kSessionEndedText = QStringLiteral("Not sent: the session ended");
    static inline const QString kFailureBarKey = QStringLiteral("send-failure-bar");

    BoardSendController(BoardSendDeps deps, models::BoardSelection& selection, QObject* parent = nullptr);
    ~BoardSendController() override;

    QCoro::Task<void> send();

    bool sending() const { return _sending; }
    bool failureBarShowing() const;
    const std::optional<FailedPage>& failedPage() const { return _failedPage; }
    // A failure bar's RETRY: sends again (logged and ignored once the controller is gone).
    static void retry(QPointer<BoardSendController> controller);

signals:
    void sendingChanged(bool sending);
    // Picks and compose text were reset after a send.
    void composeReset();
    // A page went out (its id).
    void sent(const QString& signalId);

private:
    // Shows a failure bar; the acknowledgement and quick-reply paths use it too.
    void _showFailureBar(ui::SnackBar bar);
    bool _alive() const;
    bool _live() const;
    bool _compactPanel() const;
    void _note(const QString& text, std::chrono::milliseconds duration, std::optional<QColor> background = {});
    void _hideNote();

    BoardSendDeps _deps;
    models::BoardSelection& _selection;
    std::unique_ptr<ui::BottomBars> _ownBars;
    ui::BottomBars* _bars;
    bool _sending = false;
    bool _sessionEnded = false;
    std::optional<FailedPage> _failedPage;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
