#pragma once

// The Buttons tab: the channel selector, the selected channel's board, the
// offer-replies card, the quick replies and the emergency buttons, each behind
// the capability that may edit it. The state lives in three editors (board,
// emergency buttons, quick replies); the tab draws them and forwards the calls
// the root and the other tabs make.

#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/rooms/room_state.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/channel_selector.h"
#include "screens/setup/buttons/emergency_editor.h"
#include "screens/setup/buttons/quick_replies_editor.h"
#include "screens/setup/buttons/shared_button_ops.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"
#include "widgets/setup/setup_cards.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace corvane::screens::setup {

class BoardSection;
class EditableSection;

class ButtonsTab final : public QWidget {
    Q_OBJECT

public:
    ButtonsTab(SetupContext& context, QWidget* parent = nullptr);

    BoardEditor& board() const { return *_board; }
    EmergencyEditor& emergency() const { return *_emergency; }
    QuickRepliesEditor& replies() const { return *_replies; }
    BoardSection& boardSection() const { return *_boardSection; }
    EditableSection* emergencySection() const { return _emergencySection; }
    EditableSection* quickRepliesSectionWidget() const { return _repliesSection; }
    ChannelSelector* channelSelector() const { return _selector; }

    // The board.
    const QList<models::ChannelItem>& boardChannels() const { return _board->boardChannels(); }
    const std::optional<QString>& selectedChannelId() const { return _board->selectedChannelId(); }
    QString selectedChannelName() const { return _board->selectedChannelName(); }
    const std::optional<models::Layout>& mainLayout() const { return _board->mainLayout(); }
    QList<EditSet>& mainSets() { return _board->mainSets(); }
    bool mainLoading() const { return _board->mainLoading(); }
    SaveLoop& mainLoop() const { return _board->loop(); }
    void scheduleMainPersist() { _board->scheduleMainPersist(); }
    QCoro::Task<void> whenMainSettled() { return _board->whenMainSettled(); }
    // A board read after a starter wrote it: the loaded board, its columns rebuilt.
    void adoptMainLayout(const models::Layout& layout) { _board->adoptMainLayout(layout); }

    // The emergency buttons.
    const std::optional<models::Layout>& emergencyLayout() const { return _emergency->layout(); }
    QList<models::LayoutItem>& emergencyItems() { return _emergency->items(); }
    bool emergencyLoading() const { return _emergency->loading(); }
    SaveLoop& emergencyLoop() const { return _emergency->loop(); }

    // The quick replies.
    const QStringList& quickReplies() const { return _replies->replies(); }
    SectionState quickRepliesSection() const { return _replies->state(); }
    SaveLoop& quickRepliesLoop() const { return _replies->loop(); }
    void setQuickReplies(const QStringList& replies) { _replies->setReplies(replies); }
    std::optional<bool> offerReplies() const { return _replies->offerReplies(); }

    // A first load (shows loading, always applies) or a refresh (silent, may park).
    QCoro::Task<void> loadMain(bool isRefresh = false) { return _board->loadMain(isRefresh); }
    QCoro::Task<void> loadEmergency(bool isRefresh = false) { return _emergency->load(isRefresh); }
    QCoro::Task<void> loadQuickReplies(std::optional<int> since = std::nullopt) { return _replies->load(since); }
    // A layout changed elsewhere: parks the reloads it calls for and applies what it can.
    void onLayoutChanged(const QString& layoutId);
    bool mainReloadParked() const { return _board->mainReloadParked(); }

    // The room states the button dialog offers as status lists (owned by the Rooms tab).
    void setRoomStatesSource(std::function<QList<models::RoomStateButton>()> source);

    // For the other tabs: a channel chip bound to this board (the This device
    // tab's "Channel" chip), and the shared-button operations (none without the
    // capability to edit the board).
    ChannelSelector* makeChannelSelector(const QString& label, const QString& dialogTitle, QWidget* parent = nullptr);
    SharedButtonOps sharedButtonOps();

    void refresh();

signals:
    void changed();
    // The edited channel changed: its preset and preview follow.
    void channelSwitched();

private:
    void _buildSections();
    void _queueRefresh();
    ChannelSelectorSource _selectorSource();
    QWidget* _gated(QWidget* child, models::Capability capability, std::optional<QString> message);
    EditableSectionSpec _emergencySpec();
    EditableSectionSpec _repliesSpec();

    SetupContext& _context;
    BoardEditor* _board = nullptr;
    EmergencyEditor* _emergency = nullptr;
    QuickRepliesEditor* _replies = nullptr;
    std::function<QList<models::RoomStateButton>()> _roomStates;
    ChannelSelector* _selector = nullptr;
    BoardSection* _boardSection = nullptr;
    EditableSection* _emergencySection = nullptr;
    EditableSection* _repliesSection = nullptr;
    QWidget* _repliesFade = nullptr;
    QWidget* _offerLoading = nullptr;
    QWidget* _offerError = nullptr;
    widgets::SetupCheckRow* _offerCheck = nullptr;
    bool _refreshQueued = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
