#pragma once

// The main screen's board: the compose field, the board area (a spinner, the
// error or refused card, the stale line over the buttons) and the action
// buttons, over the layout controller that loads and caches the layout, the
// picks of the board and the send controller.

#include "models/board/board_memo.h"
#include "models/board/board_selection.h"
#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_send_controller.h"
#include "screens/main/board/first_run_offer.h"
#include "screens/main/board/main_layout_controller.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/board/actions_geometry.h"
#include "widgets/board/board_button_spec.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace corvane::widgets {
class BoardGridView;
class CorvButton;
class ShrinkGroup;
}  // namespace corvane::widgets

namespace corvane::screens {

class LayoutErrorCard;

struct BoardPaneDeps {
    MainLayoutDeps layout;
    BoardSendDeps send;
    // The first-run offer; off while `ask` is null. Its page, preferences,
    // messenger and layout reload default to the pane's.
    FirstRunDeps firstRun;
    // Pushes the emergency screen; may be null.
    std::function<void()> onEmergency;
    // Ends the session from the refused card; may be null.
    std::function<void()> onSignOut;
    // Whether the banner shows an incoming page, and taking it down (Clear does that first).
    std::function<bool()> incomingShown;
    std::function<void()> dismissIncoming;
    // The compose field sits on top of the pane; off when the frame places it in its banner.
    bool embedComposeField = true;
    // The action buttons sit beside or under the board; off when the frame
    // places them (it then sets their form).
    bool embedActions = true;
};

class BoardPane final : public QWidget {
    Q_OBJECT

public:
    explicit BoardPane(BoardPaneDeps deps, QWidget* parent = nullptr);
    ~BoardPane() override;

    // Restores the cached layout and loads the current one.
    void start();

    MainLayoutController& layoutController() { return *_layout; }
    BoardSendController& sendController() { return *_sender; }
    // Null while the offer is off.
    FirstRunOffer* firstRunOffer() const { return _firstRun.get(); }
    models::BoardSelection& selection() { return _selection; }
    const models::Board& board() const { return _board; }

    widgets::BannerComposeField* composeField() const { return _compose; }
    widgets::BoardGridView* gridView() const { return _grid; }
    BoardActions* actions() const { return _actions; }
    LayoutErrorCard* errorCard() const { return _errorCard; }
    QLabel* staleLine() const { return _stale; }
    // The page the board area shows: "loading", "failed" or "board".
    QString areaPage() const;
    // The board's button of that item; null when not laid out.
    widgets::CorvButton* boardButton(int set, int item) const;

    void setMultipleRooms(bool on);
    void setEmergencyHidden(bool hidden);
    // A room-state picker open: no Send, and Clear reads "Cancel" and runs `onCancel`.
    void setRoomPick(bool open, std::function<void()> onCancel = {});
    // Quick-reply mode: no Send.
    void setQuickReplyMode(bool on);

    // A tap and a long press on a board button.
    void select(int column, const QString& label, int index);
    void addSelect(int column, const QString& label, int index);
    // The Send (or Next) button.
    void pressSend();
    // A page composed on another view: its picks and text replace the board's, then it is sent.
    QCoro::Task<void> sendPicks(models::Selections picks, QString composeText);
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _makeButton(int set, int item, const models::LayoutItem& value, QWidget* parent);
    void _onApplied();
    void _refreshArea();
    void _refreshBoard();
    void _refreshPicks();
    void _refreshActions();
    void _refreshWindowClass();
    void _placeBody();
    void _setComposeText(const QString& text);
    void _onComposeChanged(const QString& text);

    BoardPaneDeps _deps;
    std::unique_ptr<MainLayoutController> _layout;
    models::BoardSelection _selection;
    std::unique_ptr<BoardSendController> _sender;
    std::unique_ptr<FirstRunOffer> _firstRun;
    models::BoardMemo _memo;
    models::Board _board;
    widgets::WindowClass _window;
    bool _touchLook = false;
    bool _roomPick = false;
    bool _quickReplyMode = false;
    bool _multipleRooms = false;
    bool _settingCompose = false;
    std::function<void()> _cancelRoomPick;

    widgets::ShrinkGroup* _group;
    // The frame may own these two: they may go before the pane.
    QPointer<widgets::BannerComposeField> _compose;
    QStackedWidget* _area;
    QWidget* _spinner;
    LayoutErrorCard* _errorCard;
    QWidget* _boardPage;
    QLabel* _stale;
    widgets::BoardGridView* _grid;
    QPointer<BoardActions> _actions;
};

}  // namespace corvane::screens
