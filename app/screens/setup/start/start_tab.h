#pragma once

// The Get started tab: its scope line; the starter card, which writes a
// starter set to the selected channel's board and, when replacing, to the
// account's settings; the describe card; and the sample offices, which replace
// the account's setup and may make this computer one of their screens. The board it reads and adopts belongs to the
// Buttons tab; the screen hands it over through the host.

#include "models/layout/demo_seed.h"
#include "models/layout/layout.h"
#include "models/layout/starter_merge.h"
#include "models/layout/starter_set.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "screens/setup/shell/setup_context.h"
#include "widgets/setup/describe_office_panel.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane::screens::setup {

class DemoApply;
class StarterApply;

// How many saves each shared list had been asked for when an apply began: a
// list edited since is not read again over what the user made.
struct SectionEdits {
    int roomStates = 0;
    int statusLists = 0;
    int quickReplies = 0;
};

// The note's last sentence for the lists edited between `since` and `now`.
QString editsKeptLine(const SectionEdits& since, const SectionEdits& now);

// What the tab needs of the screen's board and of the other tabs.
struct StarterHost {
    std::function<std::optional<models::Layout>()> mainLayout;
    std::function<int()> mainColumnCount;
    std::function<std::optional<models::Layout>()> emergencyLayout;
    std::function<std::optional<QString>()> selectedChannelId;
    std::function<QList<models::ChannelItem>()> boardChannels;
    // The board is loading, saving or has edits waiting, or the emergency buttons are loading.
    std::function<bool()> boardBusy;
    // Completes once the board's save loop has nothing left to write.
    std::function<QCoro::Task<void>()> whenMainSettled;
    // A board read after the write becomes the loaded board, its columns rebuilt.
    std::function<void(models::Layout)> adoptMain;
    // The board read again as a first load (shown as not loaded when that fails).
    std::function<QCoro::Task<void>()> reloadMain;
    // The room states, status lists or quick replies are saving, or hold edits a failed save left.
    std::function<bool()> sectionsBusy;
    // The lists' save counts now.
    std::function<SectionEdits()> sectionEdits;
    // Holds the lists' saves while an apply writes them (true) and lets the edits
    // made meanwhile go on top of what it wrote (false).
    std::function<void(bool held)> holdSections;
    // Room states, lists and quick replies read again after a replace, but for lists edited since.
    std::function<QCoro::Task<void>(SectionEdits since)> reloadExtras;
    // The device's sound pack read again after the theme changed.
    std::function<QCoro::Task<void>()> reloadSoundPack;
    // After a sample office: the board, emergency buttons, room states and
    // lists (but for lists edited since), quick replies and this device's options
    // read again, in order.
    std::function<QCoro::Task<void>(SectionEdits since)> reloadAfterDemo;
    // Whether the demo tools are on.
    std::function<bool()> demoTools;
    // The describe card's draft requests; null: no describe card.
    widgets::DescribeDraft describe;
};

class StartTab final : public QWidget {
    Q_OBJECT

public:
    explicit StartTab(SetupContext& context, StarterHost host = {}, QWidget* parent = nullptr);
    ~StartTab() override;

    // Redraws the card from the host's state and the role.
    void refresh();

    // Idle: no apply of either kind runs, the board is loaded and quiet, and the
    // shared lists hold no edit that is not saved yet.
    bool idle() const;
    bool applyingStarter() const { return _applyingStarter; }
    bool applyingDemo() const { return _applyingDemo; }
    // Set by the sample office while it writes, so the two never overlap.
    void setApplyingDemo(bool applying);
    models::StarterMode starterMode() const { return _starterMode; }
    void setStarterMode(models::StarterMode mode);

    StarterApply& starterApply() const { return *_starterApply; }
    DemoApply& demoApply() const { return *_demoApply; }

    // What the applies need of the tab: the screen's board and tabs, the notes,
    // the running flag of each, and a wait until the board's save loop has nothing
    // left to write (false when the tab went meanwhile).
    const StarterHost& host() const { return _host; }
    void note(const QString& text, bool failure = false) const;
    void setApplyingStarter(bool applying);
    QCoro::Task<bool> whenBoardSettled();

signals:
    void applyingChanged();

private:
    QWidget* _buildStarterSection();
    QWidget* _buildDemoSection();

    SetupContext& _context;
    StarterHost _host;
    models::StarterMode _starterMode = models::StarterMode::add;
    bool _showOtherKinds = false;
    bool _applyingStarter = false;
    bool _applyingDemo = false;
    StarterApply* _starterApply = nullptr;
    DemoApply* _demoApply = nullptr;
    QVBoxLayout* _column = nullptr;
    QWidget* _card = nullptr;
    QWidget* _demoCard = nullptr;
    // Built once, so a typed description survives the card's redraws.
    QWidget* _describeCard = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
