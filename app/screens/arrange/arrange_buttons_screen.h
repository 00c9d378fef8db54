#pragma once

// Arrange buttons: regroups one channel's buttons into columns of the user's
// choosing, for this device only. Every change goes to `onChanged` at once;
// "Reset" forgets the arrangement. For a role that edits the board, a panel of
// "All buttons" lists the buttons of the other channels: dragging one into a
// column adds it to this channel for every device, dragging a button onto the
// panel takes it off this channel. Dragging happens inside the screen: a copy
// of the tile follows the pointer and the innermost target that accepts it
// takes the drop.

#include "models/board/button_arrangement.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/layout/layout_purposes.h"
#include "platform/life_token.h"
#include "screens/arrange/arrange_columns.h"
#include "services/boards/shared_buttons.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvane::screens {

namespace arrange {
class ArrangeDragLayer;
}

struct ArrangeButtonsSpec {
    QString channelName;
    QList<models::LayoutItemSet> itemSets;
    models::LayoutPurposes purposes;
    std::optional<models::ButtonArrangement> arrangement;
    int minColumns = 0;
    // Stores the arrangement; none forgets it.
    std::function<QCoro::Task<void>(std::optional<models::ButtonArrangement>)> onChanged;
    // Only for a role that edits the board.
    std::function<QCoro::Task<QList<services::BucketButton>>()> loadBucket;
    // The item added to this channel, or none when it could not be shared.
    std::function<QCoro::Task<std::optional<models::LayoutItem>>(services::BucketButton)> addShared;
    // True when the user confirmed and the button left the channel.
    std::function<QCoro::Task<bool>(models::LayoutItem)> removeFromChannel;
};

// What is being dragged: a button of a column, or one of the panel's.
struct ArrangeDrag {
    ArrangeButtonRef button;
    std::optional<services::BucketButton> bucket;
};

class ArrangeButtonsScreen final : public QWidget {
    Q_OBJECT

public:
    explicit ArrangeButtonsScreen(ArrangeButtonsSpec spec, QWidget* parent = nullptr);
    ~ArrangeButtonsScreen() override;

    const ArrangeButtonsSpec& spec() const { return _spec; }
    const ArrangeColumns& columns() const { return _cols; }
    const QList<services::BucketButton>& bucket() const { return _bucket; }
    bool bucketLoaded() const { return _bucketLoaded; }
    bool bucketFailed() const { return _bucketFailed; }
    bool busy() const { return _busy; }
    bool hasBucket() const { return _spec.loadBucket && _spec.addShared; }

    void move(const ArrangeButtonRef& button, int column, std::optional<int> index);
    // The single entry for drops on a column (no index: its end) or a button (its index).
    QCoro::Task<void> drop(ArrangeDrag data, int column, std::optional<int> index);
    QCoro::Task<void> dropOnBucket(ArrangeButtonRef button);
    QCoro::Task<void> refreshBucket();
    QCoro::Task<void> rename(int column);
    // Asks first: one key on "Reset" would otherwise forget this device's arrangement.
    QCoro::Task<void> askReset();
    QCoro::Task<void> reset();
    void addColumn();
    void removeColumn(int column);

    // Which targets take the dragged data.
    bool columnAccepts(const ArrangeDrag& data) const;
    bool slotAccepts(const ArrangeDrag& data, const ArrangeButtonRef& slot) const;
    bool bucketAccepts(const ArrangeDrag& data) const;

    // The drag inside the screen, driven by the tiles' pointer events.
    void beginDrag(ArrangeDrag data, QWidget* tile, QPoint grabPoint);
    void dragTo(QPoint globalPos);
    void endDrag(QPoint globalPos);
    bool dragging() const { return _drag.has_value(); }
    const std::optional<ArrangeDrag>& currentDrag() const { return _drag; }
    // The hovered target while dragging.
    int hoverColumn() const { return _hoverColumn; }
    ArrangeButtonRef hoverSlot() const { return _hoverSlot; }
    bool hoverBucket() const { return _hoverBucket; }
    QWidget* dragGhost() const;

    double columnWidth() const { return _columnWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _changed();
    void _rebuild();
    void _rebuildColumns();
    void _rebuildBucket();
    void _layoutWidths();
    void _setBusy(bool busy);
    void _setHover(int column, ArrangeButtonRef slot, bool bucket);
    void _cancelDrag();
    // The innermost accepting target under the point: (column, slot, panel).
    struct Target {
        int column = -1;
        ArrangeButtonRef slot;
        bool bucket = false;
    };
    Target _targetAt(QPoint globalPos) const;

    ArrangeButtonsSpec _spec;
    ArrangeColumns _cols;
    QList<services::BucketButton> _bucket;
    bool _bucketLoaded = false;
    bool _bucketFailed = false;
    bool _busy = false;

    std::optional<ArrangeDrag> _drag;
    QPointer<QWidget> _dragSource;
    int _hoverColumn = -1;
    ArrangeButtonRef _hoverSlot;
    bool _hoverBucket = false;
    double _columnWidth = 150;

    QWidget* _busyRing = nullptr;
    QWidget* _reset = nullptr;
    QWidget* _panel = nullptr;
    QVBoxLayout* _panelList = nullptr;
    QScrollArea* _columnScroll = nullptr;
    QWidget* _columnRow = nullptr;
    QHBoxLayout* _columnLayout = nullptr;
    arrange::ArrangeDragLayer* _ghost = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
