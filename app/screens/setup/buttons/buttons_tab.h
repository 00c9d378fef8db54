#pragma once

// The Buttons tab: the selected channel's board and the account's emergency
// buttons with their loads, parked reloads and save loops, and the quick
// replies. First loads always apply; a refresh applies only when no dialog is
// open, its loop is quiet and no edit was scheduled while it loaded, and is
// parked otherwise, so a reload never replaces unsaved edits.

#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/signals/channel_item.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace corvane::screens::setup {

class SectionBody;

class ButtonsTab final : public QWidget {
    Q_OBJECT

public:
    ButtonsTab(SetupContext& context, QWidget* parent = nullptr);

    // The board.
    const QList<models::ChannelItem>& boardChannels() const { return _boardChannels; }
    const std::optional<QString>& selectedChannelId() const { return _selectedChannelId; }
    QString selectedChannelName() const;
    const std::optional<models::Layout>& mainLayout() const { return _mainLayout; }
    QList<EditSet>& mainSets() { return _mainSets; }
    bool mainLoading() const { return _mainLoading; }
    SaveLoop& mainLoop() const { return *_mainLoop; }
    // Edits change the columns first, then call this.
    void scheduleMainPersist() { _mainLoop->schedule(); }
    // A board read after a starter wrote it: the loaded board, its columns rebuilt.
    void adoptMainLayout(const models::Layout& layout);

    // The emergency buttons.
    const std::optional<models::Layout>& emergencyLayout() const { return _emergencyLayout; }
    QList<models::LayoutItem>& emergencyItems() { return _emergencyItems; }
    bool emergencyLoading() const { return _emergencyLoading; }
    SaveLoop& emergencyLoop() const { return *_emergencyLoop; }
    void scheduleEmergencyPersist() { _emergencyLoop->schedule(); }

    // The quick replies.
    const QStringList& quickReplies() const { return _quickReplies; }
    bool quickRepliesLoaded() const { return _quickRepliesLoaded; }
    SectionState quickRepliesSection() const { return _quickRepliesSection; }
    SaveLoop& quickRepliesLoop() const { return *_quickRepliesLoop; }
    void setQuickReplies(const QStringList& replies);
    std::optional<bool> offerReplies() const { return _offerReplies; }
    void setOfferReplies(std::optional<bool> offer);

    // A first load (shows loading, always applies) or a refresh (silent, may park).
    QCoro::Task<void> loadMain(bool isRefresh = false);
    QCoro::Task<void> loadEmergency(bool isRefresh = false);
    QCoro::Task<void> loadQuickReplies();
    // A layout changed elsewhere: parks the reloads it calls for and applies what it can.
    void onLayoutChanged(const QString& layoutId);
    bool mainReloadParked() const;
    bool emergencyReloadParked() const;

    void refresh();

signals:
    void changed();

private:
    QCoro::Task<SaveLoop::PassResult> _writeMain();
    QCoro::Task<SaveLoop::PassResult> _writeEmergency();
    QCoro::Task<SaveLoop::PassResult> _writeQuickReplies();
    std::optional<QString> _defaultSelectedChannelId() const;
    void _buildSections();

    SetupContext& _context;
    QList<models::ChannelItem> _boardChannels;
    std::optional<QString> _selectedChannelId;
    std::optional<models::Layout> _mainLayout;
    QList<EditSet> _mainSets;
    bool _mainLoading = true;
    std::optional<models::Layout> _emergencyLayout;
    QList<models::LayoutItem> _emergencyItems;
    bool _emergencyLoading = true;
    QStringList _quickReplies;
    QMap<QString, bool> _goingOverrides;
    QSet<QString> _repliesRead;
    bool _quickRepliesLoaded = false;
    SectionState _quickRepliesSection = SectionState::loading;
    std::optional<bool> _offerReplies;
    SaveLoop* _mainLoop = nullptr;
    SaveLoop* _emergencyLoop = nullptr;
    SaveLoop* _quickRepliesLoop = nullptr;
    int _mainReload = -1;
    int _emergencyReload = -1;
    SectionBody* _boardBody = nullptr;
    SectionBody* _emergencyBody = nullptr;
    SectionBody* _repliesBody = nullptr;
    QLabel* _offerLine = nullptr;
};

}  // namespace corvane::screens::setup
