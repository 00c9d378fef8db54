#pragma once

// The "Layout" card of the This device only tab: for one channel, how this
// device's main screen lays the board out (eight preset tiles, each previewing
// the channel's real columns) and the way into the per-device arrangement of
// its buttons. The preset and the arrangement are this device's, kept under the
// channel's id; the board itself is not changed here.
//
// The board, its channel and the channel chip belong to the Buttons tab and
// the shell; the card reaches them through hooks the screen sets.

#include "models/board/layout_preset.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "screens/arrange/arrange_buttons_screen.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/boards/shared_buttons.h"
#include "widgets/accessible_press.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMouseEvent;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace corvane::screens::setup {

class SetupContext;
class PresetTile;
class SchematicView;

struct LayoutCardHooks {
    // The edited board (the Buttons tab's): its channel, its layout as loaded,
    // its columns with unsaved edits, and whether it loads or saves.
    std::function<std::optional<QString>()> selectedChannelId;
    std::function<QString()> selectedChannelName;
    std::function<bool()> hasChannels;
    std::function<std::optional<models::Layout>()> mainLayout;
    std::function<QList<EditSet>()> editSets;
    std::function<bool()> mainLoading;
    // The channel chip with its label and dialog title; null: a line naming the channel.
    std::function<QWidget*(const QString& label, const QString& dialogTitle)> makeChannelSelector;
    // Account-wide changes for the arrange screen; handed on only to a role that edits the board.
    std::function<QCoro::Task<QList<services::BucketButton>>()> loadBucket;
    std::function<QCoro::Task<std::optional<models::LayoutItem>>(services::BucketButton)> addShared;
    std::function<QCoro::Task<bool>(models::LayoutItem)> removeFromChannel;
    // Stores the preset for the channel; null: this device's preset store.
    std::function<QCoro::Task<bool>(QString channelId, models::LayoutPreset preset)> writePreset;
};

// The strip's tiles, in order.
inline constexpr models::LayoutPreset kPresetStrip[] = {
    models::LayoutPreset::classic,     models::LayoutPreset::dynamicFlow, models::LayoutPreset::twoColumn,
    models::LayoutPreset::threeColumn, models::LayoutPreset::fourColumn,  models::LayoutPreset::fiveColumn,
    models::LayoutPreset::stacked,     models::LayoutPreset::bigGrid,
};

class LayoutCard final : public QWidget {
    Q_OBJECT

public:
    LayoutCard(SetupContext& context, QWidget* parent = nullptr);
    ~LayoutCard() override;

    void setHooks(LayoutCardHooks hooks);
    // Reads the board again through the hooks: a new channel reads its preset.
    void refresh();
    // Reads this device's preset for the channel again (another writer changed it).
    void reloadPreset();

    models::LayoutPreset preset() const { return _preset; }
    bool presetLoading() const { return _presetLoading; }
    // One entry per edited column: its buttons and its set's size; [4, 4, 4] without a board.
    QList<qint64> previewCounts() const;
    QList<qint64> previewSizes() const;
    bool arrangeEnabled() const;
    const QList<PresetTile*>& tiles() const { return _tiles; }

    QCoro::Task<void> pickPreset(models::LayoutPreset preset);
    // Pushes the arrange screen and waits until it closes.
    QCoro::Task<void> openArrange();

signals:
    // The arrange screen was pushed (tests and shots reach it here).
    void arrangeOpened(corvane::screens::ArrangeButtonsScreen* screen);

private:
    void _loadPreset();
    void _sync();
    QCoro::Task<bool> _writePreset(QString channelId, models::LayoutPreset preset);

    SetupContext& _context;
    LayoutCardHooks _hooks;
    models::LayoutPreset _preset = models::LayoutPreset::classic;
    // The store answers at once: loading lasts only until the first read.
    bool _presetLoading = true;
    bool _presetRead = false;
    std::optional<QString> _presetChannelId;
    QVBoxLayout* _selectorSlot = nullptr;
    QWidget* _selector = nullptr;
    QStackedWidget* _area = nullptr;
    QList<PresetTile*> _tiles;
    QPushButton* _arrange = nullptr;
    platform::LifeToken _life;
};

// One preset tile: the schematic in an 80-high box, the preset's name under it.
// A Tab stop named by its preset; a tap, Space, Enter or a screen reader's press
// picks it, and a screen reader hears whether it is the chosen one.
class PresetTile final : public QWidget, public widgets::AccessiblePress {
    Q_OBJECT

public:
    PresetTile(models::LayoutPreset preset, QWidget* parent = nullptr);
    models::LayoutPreset preset() const { return _preset; }
    void present(const QList<qint64>& counts, const QList<qint64>& sizes, bool chosen);
    bool chosen() const { return _chosen; }
    SchematicView* schematic() const { return _schematic; }

    void accessiblePress() override { emit clicked(); }
    std::optional<bool> accessibleChecked() const override { return _chosen; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    models::LayoutPreset _preset;
    bool _chosen = false;
    SchematicView* _schematic = nullptr;
    QLabel* _name = nullptr;
};

}  // namespace corvane::screens::setup
