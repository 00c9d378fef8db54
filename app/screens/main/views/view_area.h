#pragma once

// The main screen's central area: the pager of five views, with the room-state
// picker over it while one is open; and, in a column of its own for the right
// edge of the screen, the history pane with its handle while the pane is on.

#include "platform/timers/timer_source.h"
#include "screens/main/views/history_board.h"
#include "screens/main/views/view_pager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;
#include <optional>

namespace corvane::screens {

class HistoryPane;
class HistoryPaneHandle;
class ViewModes;

struct ViewAreaParts {
    // The content of each view but history; null gives a stand-in.
    ViewPage::Builder classic;
    ViewPage::Builder plan;
    ViewPage::Builder list;
    ViewPage::Builder cards;
    // What each view's content depends on (none: refreshed whenever active).
    std::function<std::optional<widgets::PageInputs>(models::MainView)> inputsOf;
    // Boards of recent pages, with the labels, the note test and the follow action.
    HistoryBoardFactory boards;
    HistoryBoardOptions boardOptions;
    // The emergency button of the views; null when this device hides it.
    std::function<QWidget*()> emergencyButton;
    // The room-state picker for a room.
    std::function<QWidget*(const QString& room)> picker;
    // Quick-reply mode keeps the picker closed.
    std::function<bool()> quickReplyMode;
    std::shared_ptr<platform::TimerSource> timers;
};

class ViewArea final : public QWidget {
    Q_OBJECT

public:
    ViewArea(ViewModes& modes, ViewAreaParts parts, QWidget* parent = nullptr);

    ViewPager* pager() const { return _pager; }
    QWidget* picker() const { return _picker; }
    // The build step: pages' active flags and inputs, and the picker.
    void refresh();
    // Puts a part's own content (the classic board, the room-state band) into a
    // view's page, replacing the stand-in; the page keeps it from then on.
    void setContent(models::MainView view, QWidget* content);
    // A picker made once by the part that owns it, kept over the views while a room is picked.
    void hostPicker(QWidget* picker);
    QWidget* hostedPicker() const { return _hostedPicker; }
    // The room-state picker's maker, given by the part that owns the picker.
    void setPicker(std::function<QWidget*(const QString& room)> picker) { _parts.picker = std::move(picker); }
    // The warm-up builds the plan and the list once, before any page needs them.
    void warmUp();
    // The screen is going: no page builds any more.
    void stopBuilding();

private:
    ViewPage::Builder _builderFor(models::MainView view);
    bool _pickerShown() const;

    ViewModes& _modes;
    ViewAreaParts _parts;
    QStackedLayout* _stack;
    ViewPager* _pager;
    QPointer<QWidget> _picker;
    QPointer<QWidget> _hostedPicker;
    std::optional<QString> _pickerRoom;
};

// The handle and the pane, shown while the pane is on.
class HistoryPaneColumn final : public QWidget {
    Q_OBJECT

public:
    HistoryPaneColumn(ViewModes& modes, const HistoryBoardFactory& boards, HistoryBoardOptions options,
                      QWidget* parent = nullptr);

    HistoryPane* pane() const { return _pane; }
    HistoryPaneHandle* handle() const { return _handle; }
    void refresh();

private:
    ViewModes& _modes;
    HistoryPaneHandle* _handle;
    HistoryPane* _pane;
};

}  // namespace corvane::screens
