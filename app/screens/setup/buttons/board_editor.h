#pragma once

// The board of the selected channel as setup edits it: which channels carry a
// board, the loads (first loads always apply; a refresh applies only when no
// dialog is open, the loop is quiet and no edit was scheduled meanwhile), the
// other channels' boards with the ids they share, and the save loop. A pass
// refuses new duplicate labels, gives every button an id, forks a board that
// another channel carries into one of the selected channel's own (shared ids
// kept, all others renewed), and copies shared buttons onto the other boards.
// A failed read never leads to a write.

#include "models/layout/layout.h"
#include "models/layout/layout_purposes.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "platform/single_flight.h"
#include "screens/setup/buttons/board_copy_pass.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"
#include "services/boards/shared_buttons.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace corvane::screens::setup {

// The values of every label that occurs more than once, compared exactly.
QSet<QString> duplicatedLabels(const QList<models::LayoutItem>& items);
// The duplicates of the edited buttons that the loaded ones did not have, in
// ascending character-code order.
QStringList newDuplicateLabels(const QList<models::LayoutItem>& edited, const QList<models::LayoutItem>& loaded);
// The persistent bar's text for the refusal entries ("\"label\" in \"column\"").
QString duplicateRefusalText(const QStringList& entries);

class SharedButtonEditor;

class BoardEditor final : public QObject {
    Q_OBJECT

public:
    // `dialogHost` is the widget dialogs open over.
    BoardEditor(SetupContext& context, QWidget* dialogHost, QObject* parent = nullptr);
    ~BoardEditor() override;

    const QList<models::ChannelItem>& boardChannels() const { return _boardChannels; }
    const std::optional<QString>& selectedChannelId() const { return _selectedChannelId; }
    QString selectedChannelName() const;
    const std::optional<models::Layout>& mainLayout() const { return _mainLayout; }
    QList<EditSet>& mainSets() { return _mainSets; }
    const QList<EditSet>& mainSets() const { return _mainSets; }
    bool mainLoading() const { return _mainLoading; }
    // The last first load could not read the board (or the channel has none).
    bool mainMissing() const { return !_mainLoading && !_mainLayout; }
    SaveLoop& loop() const { return *_loop; }
    bool saving() const { return _loop->isRunning(); }
    // The last run ended without writing every edit: shown with "Retry".
    bool unsaved() const { return _unsaved; }
    const QMap<QString, QStringList>& sharedIds() const { return _sharedIds; }
    bool mainReloadParked() const;

    // Edits change the columns first, then call this.
    void scheduleMainPersist();
    // Completes when no run is under way (at once when none is).
    QCoro::Task<void> whenMainSettled();
    QCoro::Task<void> loadMain(bool isRefresh = false);
    // A board read after a starter wrote it: the loaded board, its columns rebuilt.
    void adoptMainLayout(const models::Layout& layout);
    // The other channels' boards; one load per board id, shared while it runs
    // and reused afterwards; `refresh` starts a new one.
    QCoro::Task<QList<services::ChannelBoard>> otherLayouts(bool refresh = false);
    // Switches the edited channel once the loop has settled.
    QCoro::Task<void> selectChannel(QString channelId);
    void onLayoutChanged(const QString& layoutId);
    // The channel list changed (another device may have given this channel another board).
    void onChannelsChanged();

    // The columns as item sets (their own items, plain size and colours), and the purposes.
    QList<models::LayoutItemSet> editView() const;
    models::LayoutPurposes editPurposes() const;
    // Every button without an id gets one, in place; then the columns as written.
    QList<models::LayoutItemSet> rebuildAllSets();

    // Where a button a dialog was opened for (at `column`, `index`) stands now: by
    // its id (followed through a fork), else as the same label, sound and tag (an id
    // minted meanwhile aside); none when it is gone, as after another board was read
    // under the dialog.
    std::optional<std::pair<int, int>> locate(const models::LayoutItem& item, int column, int index) const;
    // The id a button of this id carries now: a fork gave every unshared button a
    // new one, and a dialog opened before it still holds the old.
    QString currentId(const QString& id) const;
    // The column of that name, `hint` first; -1 when there is none.
    int columnNamed(const QString& name, int hint) const;

    // The buttons shared with other channels: the bucket, taking one, removing one.
    SharedButtonEditor& sharing() const { return *_sharing; }
    // A button taken from another channel as it stands there: nothing to bring back
    // to the other boards, and `channels` also hold it.
    void noteShared(const QString& id, const models::LayoutItem& landed, const QStringList& channels);

signals:
    void changed();
    // The selected channel changed (the board reloads next).
    void channelSwitched();

private:
    QCoro::Task<SaveLoop::PassResult> _pass(services::ActionPass action);
    // The next pass, on a copy of what it writes (every button given its id first).
    SaveLoop::Pass _copyPass();
    QCoro::Task<bool> _fork(services::ActionPass action, QList<models::LayoutItemSet>& sets,
                            const models::Layout& board);
    QCoro::Task<void> _syncShared(services::ActionPass action);
    QCoro::Task<QList<services::ChannelBoard>> _loadOthers(QString key);
    // The same load, started without waiting for it.
    QCoro::Task<void> _loadOtherLayouts(bool refresh);
    std::optional<QString> _defaultSelectedChannelId() const;
    void _runEnded(bool ok);
    // Reloads when the selected channel no longer carries the loaded board.
    QCoro::Task<void> _checkCarrier();
    // The board the channel carries now, read as a first load, and why.
    void _reloadLostBoard();
    // The shared buttons as last loaded or synced: only those changed here since are synced.
    void _resetSyncBase();
    // Names the pass's step for the log, should setup go during it.
    void _step(const QString& step);
    // The log's name for a pass refused for these duplicates.
    QString _refusedAs(const QStringList& entries) const;

    SetupContext& _context;
    QPointer<QWidget> _host;
    QList<models::ChannelItem> _boardChannels;
    std::optional<QString> _selectedChannelId;
    std::optional<models::Layout> _mainLayout;
    QList<EditSet> _mainSets;
    bool _mainLoading = true;
    bool _unsaved = false;
    QMap<QString, QStringList> _sharedIds;
    // The board id whose other boards were all read: what is shared is known for it.
    QString _sharedKnownFor;
    QHash<QString, models::LayoutItem> _syncBase;
    // Old id to new, for every button a fork of this channel's board renewed.
    QHash<QString, QString> _forkedIds;
    // The boards forked here, shared with the copies written after setup went.
    BoardForks _forks = std::make_shared<QHash<QString, QString>>();
    // Counts first loads and adoptions: a read started before a later one is dropped.
    int _loadEpoch = 0;
    // The last pass found that the channel no longer carries the board.
    bool _carrierLost = false;
    QString _otherLayoutsKey;
    std::shared_ptr<platform::SingleFlight<QList<services::ChannelBoard>>> _otherFlight;
    std::optional<QList<services::ChannelBoard>> _otherLayouts;
    SaveLoop* _loop = nullptr;
    SharedButtonEditor* _sharing = nullptr;
    int _reload = -1;
    // The first load after a save found another board on the channel: parked
    // while a dialog shows, so its answer goes to the board it was opened on.
    int _lostReload = -1;
    // The refusal bar shows until dismissed; one at a time.
    bool _refusalShowing = false;
    // The last pass was refused for duplicates, so its run's failure is no connection trouble.
    bool _lastPassRefused = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
