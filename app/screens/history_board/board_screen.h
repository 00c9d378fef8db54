#pragma once

// The history board: for every channel this device listens to, its recent
// pages as a column of cards, newest first. A page is acknowledged with one
// tap or answered from a response sheet; a failed quick reply offers RETRY of
// only the half that failed. Full screen (with the surface switch), or
// embedded in the main screen as its history view or pane.

#include "models/board/quick_reply_set.h"
#include "platform/life_token.h"
#include "screens/history_board/board_rules.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_senders.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QLabel;

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class SignalRPageService;
class SignalStore;
}  // namespace corvane::services
namespace corvane::ui {
class BottomSheet;
}
namespace corvane::widgets {
class CorvButton;
class SurfaceTabs;
}  // namespace corvane::widgets

namespace corvane::screens {

class BoardArea;
class BoardSheet;

struct BoardScreenOptions {
    bool embedded = false;
    // Shown at the right end of the embedded header; the board takes it.
    QWidget* headerTrailing = nullptr;
    bool pane = false;
    // Given (even empty): the sheet's reply buttons are exactly these, and no replies load here.
    std::optional<QStringList> replyLabels;
    // When set, read each time the sheet opens (a host whose labels change); wins over `replyLabels`.
    std::function<QStringList()> currentReplyLabels;
    // Asked after a reply that was sent and acknowledged: true shows no "Sent" note.
    std::function<bool()> suppressSentNotice;
    // Told about every quick reply before it is sent.
    std::function<void(const BoardPage& page, const QString& reply)> followPage;
    // The other surface (the rooms) for the surface switch; none hides the switch.
    std::function<QWidget*()> makeRoomsSurface;
};

class BoardScreen final : public QWidget {
    Q_OBJECT

public:
    BoardScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore,
                platform::PreferenceStore& prefs, BoardScreenOptions options = {}, QWidget* parent = nullptr);
    ~BoardScreen() override;

    services::SignalRPageService* pageService() const;
    services::SignalStore* signalStore() const;
    bool embedded() const { return _options.embedded; }
    bool pane() const { return _options.pane; }
    bool loading() const { return _loading; }
    bool hideAcked() const { return _hideAcked; }
    const QList<models::ChannelItem>& columns() const { return _columns; }
    const QSet<QString>& acknowledging() const { return _acknowledging; }
    BoardArea* area() const { return _area; }
    BoardSheet* sheet() const;

    QCoro::Task<void> onTapCard(BoardPage page, models::ChannelItem channel);
    void openResponseSheet(const BoardPage& page, const models::ChannelItem& channel);
    // One attempt at a quick reply: the acknowledgement (when a page is given) and
    // the reply on `channelId` (when `send`). `resendId` is the failed reply's id.
    QCoro::Task<void> sendQuickReply(QString text, std::optional<BoardPage> page, bool send, QString channelId,
                                     QString resendId = {});
    void switchSurface(int index);

    // After the backend ended this computer's session a failure offers no retry: the sign-in
    // screen comes next, and a retry could only fail.
    static inline const QString kAckSessionEndedText = QStringLiteral("Acknowledge not recorded: the session ended");
    static inline const QString kReplySessionEndedSuffix = QStringLiteral(". The session ended");

signals:
    void columnsLoaded();
    // A quick reply finished, with its outcome.
    void quickReplyFinished(bool sent, bool acknowledged);
    void ackFinished(bool acknowledged);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList _quickReplyLabels() const;
    QCoro::Task<void> _loadColumns();
    QCoro::Task<void> _loadQuickReplies();
    QCoro::Task<bool> _ackPost(BoardPage page);
    QCoro::Task<void> _ack(BoardPage page);
    void _toggleHideAcked();
    QCoro::Task<services::PageSendResult> _sendReplyOn(QString text, QString channelId, QString resendId);
    QWidget* _buildHeader();
    void _refresh();
    void _refreshColumns();
    void _refreshHideButton();

    QPointer<services::SignalRPageService> _pageService;
    QPointer<services::SignalStore> _signalStore;
    services::MainScreenStore _prefs;
    BoardScreenOptions _options;
    QList<models::ChannelItem> _columns;
    bool _loading = true;
    QSet<QString> _acknowledging;
    models::QuickReplySet _replySet;
    bool _offerReplies = true;
    bool _hideAcked = false;
    bool _sessionEnded = false;

    widgets::CorvButton* _hideButton = nullptr;
    widgets::SurfaceTabs* _tabs = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _none = nullptr;
    BoardArea* _area = nullptr;
    QPointer<ui::BottomSheet> _sheet;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
