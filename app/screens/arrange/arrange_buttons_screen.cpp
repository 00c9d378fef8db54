/*
 * Turns drags, dialogs and button presses into changes of one column model, `_cols`, and rebuilds
 * the column widgets from it after a change. Tiles feed beginDrag, dragTo and endDrag; endDrag
 * finds the target, clears the drag and hands the data to drop or dropOnBucket. A move between
 * columns applies at once, while adding a panel button or taking one off the channel first awaits
 * a spec callback with `_busy` set and touches the model only on success. Widgets carry column and
 * index numbers, so a change of the model must be followed by a rebuild before the next pointer
 * event.
 */
#include "screens/arrange/arrange_buttons_screen.h"

#include "platform/unawaited_task.h"
#include "screens/arrange/arrange_widgets.h"
#include "ui/app_dialog.h"
#include "ui/clear_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {

using arrange::ArrangeColumnView;
using arrange::ArrangeDragLayer;
using arrange::ArrangeTile;

namespace {

constexpr int kArrangePanelWidth = 250;

// Bold also picks the primary text color, plain the secondary one. A null parent suits labels that
// go straight into an installed layout, which reparents them.
QLabel* arrangeText(const QString& value, ui::TextStyle style, QWidget* parent, bool bold = false) {
    return widgets::adminLabel(value, style, bold ? QFont::Bold : QFont::Normal, parent, true,
                               bold ? widgets::primaryText : widgets::secondaryText);
}

// The "All buttons" panel, red while a column's button hovers over it.
class ArrangeBucketPanel final : public QWidget {
public:
    ArrangeBucketPanel(ArrangeButtonsScreen& screen, QWidget* parent) : QWidget(parent), _screen(&screen) {
        setObjectName(QStringLiteral("arrange-bucket"));
        // _targetAt recognizes the panel by this property; it tests only that the property exists,
        // not its value.
        setProperty("arrangeBucket", true);
        setFixedWidth(kArrangePanelWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto theme = ui::AppThemeLookup::of(this);
        // The pen is centered on the outline, so the 2 wide hot border reaches 1 beyond the box;
        // the inset keeps it inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Hover state alone is not enough: the panel turns hot only while a drag is running as
        // well.
        const bool hot = _screen && _screen->dragging() && _screen->hoverBucket();
        QColor fill = hot ? ui::sharedMarks().failure : theme.surfaces().panelTop;
        if (hot) fill.setAlphaF(0.25);
        p.setBrush(fill);
        p.setPen(QPen(hot ? theme.status().accent : theme.surfaces().panelBorder, hot ? 2 : 1));
        p.drawRoundedRect(box, 10, 10);
    }

private:
    QPointer<ArrangeButtonsScreen> _screen;
};

}  // namespace

// Builds the model first, then the fixed frame of header, panel and scroll area. The changing
// content, columns and panel list, is left to the _rebuild methods, which run again on later
// changes.
ArrangeButtonsScreen::ArrangeButtonsScreen(ArrangeButtonsSpec spec, QWidget* parent)
    : QWidget(parent), _spec(std::move(spec)) {
    setObjectName(QStringLiteral("arrangeButtonsScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Arrange buttons screen"));
    _cols = ArrangeColumns::fromBoard(_spec.itemSets, _spec.purposes, _spec.arrangement, _spec.minColumns);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(arrangeText(QStringLiteral("Arrange buttons"), ui::TextStyle::heading, this, true));
    titles->addWidget(arrangeText(QStringLiteral("Channel: ") + _spec.channelName, ui::TextStyle::meta, this));
    header->addLayout(titles, 1);
    _busyRing = new widgets::SetupSpinner(18, this);
    _busyRing->setObjectName(QStringLiteral("arrange-busy"));
    _busyRing->hide();
    header->addWidget(_busyRing, 0, Qt::AlignVCenter);
    auto* reset = new widgets::CorvButton(
        QStringLiteral("Reset"), [](const ui::AppButtons& b) { return b.clear; }, this);
    reset->setObjectName(QStringLiteral("arrange-reset"));
    reset->setFixedSize(110, 44);
    QPointer<ArrangeButtonsScreen> self(this);
    reset->setOnPressed([self] {
        if (self && !self->_busy) platform::startUnawaited(self->askReset(), QStringLiteral("Arrange reset"));
    });
    _reset = reset;
    header->addWidget(reset, 0, Qt::AlignVCenter);
    widgets::CorvButton* back = widgets::backButton(this, 110);
    back->setObjectName(QStringLiteral("arrange-back"));
    header->addWidget(back, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(
        arrangeText(QStringLiteral("Drag a button to move it. Moving is for this device only, and every change "
                                   "is saved as you make it. Reset puts the buttons back in the account's "
                                   "columns."),
                    ui::TextStyle::meta, this));

    auto* work = new QHBoxLayout;
    work->setSpacing(12);
    // Without both loadBucket and addShared there is no panel: `_panel` and `_panelList` stay
    // null, and _rebuildBucket returns early on that.
    if (hasBucket()) {
        _panel = new ArrangeBucketPanel(*this, this);
        auto* panelColumn = new QVBoxLayout(_panel);
        panelColumn->setContentsMargins(12, 12, 12, 12);
        auto* panelScroll = new QScrollArea(_panel);
        // Tab stops: a screen reader names them by what they hold.
        panelScroll->setAccessibleName(QStringLiteral("All buttons"));
        panelScroll->setWidgetResizable(true);
        panelScroll->setFrameShape(QFrame::NoFrame);
        panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The second selector reaches the widget inside the viewport, so the fill that the panel
        // paints itself, red while hot, shows behind the list.
        panelScroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* panelBody = new QWidget;
        panelBody->setAutoFillBackground(false);
        _panelList = new QVBoxLayout(panelBody);
        _panelList->setContentsMargins(0, 0, 0, 0);
        panelScroll->setWidget(panelBody);
        panelColumn->addWidget(panelScroll);
        work->addWidget(_panel);
    }
    _columnScroll = new QScrollArea(this);
    _columnScroll->setObjectName(QStringLiteral("arrange-columns"));
    _columnScroll->setAccessibleName(QStringLiteral("Columns"));
    _columnScroll->setFrameShape(QFrame::NoFrame);
    _columnScroll->setWidgetResizable(true);
    _columnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Left unfilled so that the background drawn by the screen's paintEvent shows between the
    // columns.
    _columnScroll->viewport()->setAutoFillBackground(false);
    _columnRow = new QWidget;
    _columnRow->setAutoFillBackground(false);
    _columnLayout = new QHBoxLayout(_columnRow);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(8);
    _columnScroll->setWidget(_columnRow);
    work->addWidget(_columnScroll, 1);
    column->addLayout(work, 1);

    // Made after the panel and the scroll area: a later child stacks above its siblings, so the
    // dragged copy is drawn over them.
    _ghost = new ArrangeDragLayer(this);
    // Runs before the load starts, so the panel shows its loading ring until refreshBucket has an
    // answer.
    _rebuild();
    if (hasBucket()) platform::startUnawaited(refreshBucket(), QStringLiteral("All buttons"));
}

// Coroutines may still be suspended in an await when the screen goes. Ending the token is what
// their `life.alive()` checks notice, so they return without touching freed members.
ArrangeButtonsScreen::~ArrangeButtonsScreen() { _life.end(); }

QWidget* ArrangeButtonsScreen::dragGhost() const { return _ghost; }

void ArrangeButtonsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::appBackground(this).brush(QRectF(rect())));
}

// Reports the whole arrangement rather than a difference, and does not wait for it to be stored.
// Call it after the model has changed, since it reads `_cols` at that moment.
void ArrangeButtonsScreen::_changed() {
    if (!_spec.onChanged) return;
    platform::startUnawaited(_spec.onChanged(_cols.arrangement()), QStringLiteral("Arrangement"));
}

void ArrangeButtonsScreen::_rebuild() {
    _rebuildColumns();
    _rebuildBucket();
}

// Replaces all column views and the "Add column" button. Needed after any change of the model,
// because each view is built for a fixed column number.
void ArrangeButtonsScreen::_rebuildColumns() {
    // Comes before the old tiles are cleared, so the dragged one can still be unmarked. A drag
    // from the panel ends too, since the columns under the pointer are about to change.
    if (_drag) _cancelDrag();
    ui::clearLayout(_columnLayout);
    for (int c = 0; c < _cols.size(); ++c) _columnLayout->addWidget(new ArrangeColumnView(*this, c, _columnRow));
    auto* add = new widgets::CorvButton(
        QStringLiteral("Add column"), [](const ui::AppButtons& b) { return b.neutral; }, _columnRow);
    add->setObjectName(QStringLiteral("arrange-add-column"));
    add->setFixedSize(170, 68);
    QPointer<ArrangeButtonsScreen> self(this);
    add->setOnPressed([self] {
        if (self) self->addColumn();
    });
    _columnLayout->addWidget(add, 0, Qt::AlignTop);
    _columnLayout->addStretch(1);
    // The share of each column depends on their number, so adding or removing one changes the
    // width of all.
    _layoutWidths();
}

// Shows one of four states: load failed, loading, empty, or the buttons grouped by purpose. Does
// nothing when the screen has no panel.
void ArrangeButtonsScreen::_rebuildBucket() {
    if (!_panelList) return;
    // Only a drag that started in the panel loses its tile here. A column's button being dragged
    // goes on undisturbed when a load finishes meanwhile.
    if (_drag && _drag->bucket) _cancelDrag();
    ui::clearLayout(_panelList);
    _panelList->addWidget(arrangeText(QStringLiteral("All buttons"), ui::TextStyle::subtitle, nullptr, true));
    _panelList->addWidget(arrangeText(
        QStringLiteral("From your other channels. Drag one into a column to add it to ") + _spec.channelName +
            QStringLiteral(" on every device; it stays the same button on both channels. Drag "
                           "a button here to take it off ") +
            _spec.channelName + QStringLiteral("."),
        ui::TextStyle::small, nullptr));
    // Applies only while no load has succeeded. Once `_bucketLoaded` is true it stays so, and a
    // failed reload falls through to the branches below, which draw the earlier list.
    if (_bucketFailed && !_bucketLoaded) {
        // The panel's load failed: say so and offer another try instead of a ring that never stops.
        auto* failed = widgets::sectionError(
            QStringLiteral("Couldn't load the buttons of your other channels."),
            ui::AppThemeLookup::of(this).status().accent, [self = QPointer<ArrangeButtonsScreen>(this)] {
                if (self) platform::startUnawaited(self->refreshBucket(), QStringLiteral("All buttons"));
            });
        failed->setObjectName(QStringLiteral("arrange-bucket-error"));
        _panelList->addWidget(failed);
    } else if (!_bucketLoaded) {
        auto* ring = new widgets::SetupSpinner(24);
        ring->setObjectName(QStringLiteral("arrange-bucket-loading"));
        _panelList->addWidget(ring, 0, Qt::AlignHCenter);
    } else if (_bucket.isEmpty()) {
        QLabel* none = arrangeText(QStringLiteral("Every button on your other channels is already on ") +
                                       _spec.channelName + QStringLiteral("."),
                                   ui::TextStyle::meta, nullptr);
        none->setObjectName(QStringLiteral("arrange-bucket-empty"));
        _panelList->addWidget(none);
    } else {
        // Fixes the order of the groups. A heading is added with the first button found for its
        // purpose, so a purpose without buttons leaves no empty heading.
        for (const models::ButtonPurpose purpose : {models::ButtonPurpose::who, models::ButtonPurpose::what,
                                                    models::ButtonPurpose::detail, models::ButtonPurpose::where}) {
            bool any = false;
            for (const services::BucketButton& button : std::as_const(_bucket)) {
                if (button.purpose != purpose) continue;
                if (!any)
                    _panelList->addWidget(
                        arrangeText(models::buttonPurposeLabel(purpose), ui::TextStyle::meta, nullptr, true));
                any = true;
                // A null button with a bucket value marks the drag as coming from the panel; drop
                // and the accept checks tell the two kinds apart by this.
                _panelList->addWidget(
                    new ArrangeTile(*this, ArrangeDrag{nullptr, button}, button.setIndex,
                                    QStringLiteral("on ") + button.channels.join(QStringLiteral(", "))));
            }
        }
    }
    _panelList->addStretch(1);
}

void ArrangeButtonsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutWidths();
}

void ArrangeButtonsScreen::_layoutWidths() {
    // A resize can arrive before the constructor has made the scroll area.
    if (!_columnScroll) return;
    _columnWidth = arrangeColumnWidth(_columnScroll->viewport()->width(), _cols.size());
    // The cast drops the fraction, so a share of 196.8 becomes 196 and the columns together never
    // take more than was computed for them.
    for (auto* view : _columnRow->findChildren<ArrangeColumnView*>(Qt::FindDirectChildrenOnly))
        view->setFixedWidth(int(_columnWidth));
}

// `_busy` lets one add or removal run at a time and holds off Reset. Moves between columns stay
// possible meanwhile, so code after an await must not rely on the columns being as they were.
void ArrangeButtonsScreen::_setBusy(bool busy) {
    _busy = busy;
    _busyRing->setVisible(busy);
    _reset->setEnabled(!busy);
}

// Works without waiting and regardless of `_busy`, since it regroups buttons the channel already
// has.
void ArrangeButtonsScreen::move(const ArrangeButtonRef& button, int column, std::optional<int> index) {
    _cols.move(button, column, index);
    _rebuildColumns();
    _changed();
}

// A column's button is simply moved; a panel button is first added to the channel through
// addShared and only then inserted here. The parameters are taken by value because the coroutine
// needs them after its caller has gone on.
QCoro::Task<void> ArrangeButtonsScreen::drop(ArrangeDrag data, int column, std::optional<int> index) {
    if (data.button) {
        move(data.button, column, index);
        co_return;
    }
    // The accept checks have already tested `_busy` for a drag; testing it again keeps a direct
    // call from starting a second add.
    if (!data.bucket || _busy || !_spec.addShared) co_return;
    const platform::LifeWatch life = _life.watch();
    const services::BucketButton bucket = *data.bucket;
    const int target = column;
    _setBusy(true);
    std::optional<models::LayoutItem> item;
    try {
        item = co_await _spec.addShared(bucket);
    } catch (...) {
        // An exception counts as "not shared", so it takes the same path below and the busy state
        // is cleared as well.
        item.reset();
    }
    // Must come before _setBusy, which already touches members and child widgets.
    if (!life.alive()) co_return;
    _setBusy(false);
    if (!item) co_return;  // the setup screen has told the user why
    // Empty columns may have gone meanwhile: the last one takes it then.
    const int into = std::min(target, _cols.size() - 1);
    // `index` dates from before the await, and insert limits it to the present length: index 5 in
    // a column now holding 3 buttons gives 3, the end. The purpose goes in too, because the
    // button's stored key is made from item and purpose.
    _cols.insert(into, index, std::make_shared<const ArrangeButton>(ArrangeButton{*item, bucket.purpose}));
    _rebuildColumns();
    _changed();
    // What this channel holds has changed, so the list of the others' buttons is loaded anew.
    co_await refreshBucket();
}

// The button stays in its column until removeFromChannel answers true; a refusal or an exception
// leaves the model untouched.
QCoro::Task<void> ArrangeButtonsScreen::dropOnBucket(ArrangeButtonRef button) {
    if (!_spec.removeFromChannel || _busy || !button) co_return;
    const platform::LifeWatch life = _life.watch();
    const models::LayoutItem item = button->item;
    _setBusy(true);
    bool removed = false;
    try {
        removed = co_await _spec.removeFromChannel(item);
    } catch (...) {
        removed = false;
    }
    if (!life.alive()) co_return;
    _setBusy(false);
    if (!removed) co_return;
    // Found by identity, not by a remembered place, so it is removed correctly even if it was
    // moved to another column during the wait.
    _cols.remove(button);
    _rebuildColumns();
    _changed();
    co_await refreshBucket();
}

// Also serves as the retry from the error message. A failure is kept in `_bucketFailed` and leaves
// `_bucket` alone; only a successful load replaces the list.
QCoro::Task<void> ArrangeButtonsScreen::refreshBucket() {
    if (!_spec.loadBucket) co_return;
    const platform::LifeWatch life = _life.watch();
    // On a retry the error gives way to the loading ring. After an earlier success this is
    // skipped, and the old list stays visible until the new one arrives.
    if (_bucketFailed && !_bucketLoaded) {
        _bucketFailed = false;
        _rebuildBucket();
    }
    QList<services::BucketButton> loaded;
    bool ok = true;
    try {
        loaded = co_await _spec.loadBucket();
    } catch (...) {
        ok = false;
    }
    if (!life.alive()) co_return;
    if (!ok) {
        // A panel already shown stays as it was.
        _bucketFailed = true;
        _rebuildBucket();
        co_return;
    }
    _bucket = loaded;
    _bucketLoaded = true;
    _bucketFailed = false;
    _rebuildBucket();
}

// `column` is a position, not an identity, so it is checked on entry and again once the dialog has
// closed.
QCoro::Task<void> ArrangeButtonsScreen::rename(int column) {
    if (column < 0 || column >= _cols.size()) co_return;
    const platform::LifeWatch life = _life.watch();
    auto* dialog = new ui::AppDialog(this);
    dialog->setWindowTitle(QStringLiteral("Column name"));
    auto* body = new QVBoxLayout(dialog);
    body->addWidget(arrangeText(QStringLiteral("Column name"), ui::TextStyle::message, dialog, true));
    auto* field = new QLineEdit(_cols.columns().at(column).title, dialog);
    field->setObjectName(QStringLiteral("arrange-column-name"));
    field->setAccessibleName(QStringLiteral("Column name"));
    body->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    body->addWidget(buttons);
    QString typed;
    // The text is taken at the moment of accepting, so nothing after the await needs the dialog or
    // its field. `typed` lives in the coroutine's frame and outlasts the wait, which makes the
    // reference valid.
    connect(dialog, &QDialog::accepted, dialog, [&typed, field] { typed = field->text(); });
    field->setFocus();
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // A dialog closed without an answer gives no value, which also differs from Accepted and so
    // counts as a cancel.
    if (!life.alive() || result != QDialog::Accepted) co_return;
    const QString title = typed.trimmed();
    // Spaces alone trim to nothing and keep the old title. The column may have been removed while
    // the dialog was open.
    if (title.isEmpty() || column >= _cols.size()) co_return;
    _cols.rename(column, title);
    _rebuildColumns();
    _changed();
}

QCoro::Task<void> ArrangeButtonsScreen::askReset() {
    const platform::LifeWatch life = _life.watch();
    widgets::ConfirmText text;
    text.title = QStringLiteral("Reset the arrangement?");
    text.text = QStringLiteral(
        "The buttons go back to the account's columns on this device, and the columns "
        "arranged here are forgotten.");
    text.confirm = QStringLiteral("Reset");
    text.destructive = true;
    text.key = QStringLiteral("arrange-reset-confirm");
    const bool sure = co_await widgets::askConfirm(this, std::move(text));
    if (!sure || !life.alive()) co_return;
    co_await reset();
}

QCoro::Task<void> ArrangeButtonsScreen::reset() {
    // askReset waits for an answer, so an add or removal may have begun since "Reset" was pressed.
    if (_busy) co_return;
    // Starts from the item sets in the spec with no arrangement, padded again to `minColumns`.
    _cols = ArrangeColumns::fromBoard(_spec.itemSets, _spec.purposes, std::nullopt, _spec.minColumns);
    _rebuildColumns();
    if (!_spec.onChanged) co_return;
    // Passes none instead of calling _changed, which would store the fresh columns as an
    // arrangement of their own.
    co_await _spec.onChanged(std::nullopt);
}

void ArrangeButtonsScreen::addColumn() {
    // Empty columns are not stored: nothing changes until a button moves in.
    _cols.addColumn();
    _rebuildColumns();
}

// The model refuses a column with buttons and the last one left. Nothing is reported, because an
// empty column was not part of the stored arrangement.
void ArrangeButtonsScreen::removeColumn(int column) {
    if (_cols.removeColumn(column)) _rebuildColumns();
}

// Any column takes a column's button, even the one it is in, where it goes to the end. A panel
// button needs the channel changed, hence the `_busy` check.
bool ArrangeButtonsScreen::columnAccepts(const ArrangeDrag& data) const {
    if (data.button) return true;
    return data.bucket.has_value() && !_busy;
}

// A button is no target for itself; _targetAt then goes on to the widgets around it.
bool ArrangeButtonsScreen::slotAccepts(const ArrangeDrag& data, const ArrangeButtonRef& slot) const {
    if (data.button) return data.button != slot;
    return data.bucket.has_value() && !_busy;
}

// Only a column's button can leave the channel, and only when the spec has a callback for it.
bool ArrangeButtonsScreen::bucketAccepts(const ArrangeDrag& data) const {
    return data.button && _spec.removeFromChannel && !_busy;
}

// Walks from the deepest child under the point outward to the screen and returns the first target
// that accepts the drag. Column -1 without the panel flag means no target.
ArrangeButtonsScreen::Target ArrangeButtonsScreen::_targetAt(QPoint globalPos) const {
    Target none;
    if (!_drag) return none;
    QWidget* at = childAt(mapFromGlobal(globalPos));
    for (QWidget* w = at; w && w != this; w = w->parentWidget()) {
        // Tested before the column property, because a widget with an index carries its column as
        // well and would otherwise pass for the column itself.
        if (w->property("arrangeIndex").isValid()) {
            const int column = w->property("arrangeColumn").toInt();
            const int index = w->property("arrangeIndex").toInt();
            // value() yields an empty column for a number out of range, so the index check below
            // fails instead of reading past the end. Binding to a member keeps that temporary
            // alive for the block.
            const auto& buttons = _cols.columns().value(column).buttons;
            if (index >= 0 && index < buttons.size() && slotAccepts(*_drag, buttons[index]))
                return Target{column, buttons[index], false};
            continue;
        }
        if (w->property("arrangeColumn").isValid()) {
            // No slot means the end of the column.
            if (columnAccepts(*_drag)) return Target{w->property("arrangeColumn").toInt(), nullptr, false};
            continue;
        }
        if (w->property("arrangeBucket").isValid() && bucketAccepts(*_drag)) return Target{-1, nullptr, true};
    }
    return none;
}

void ArrangeButtonsScreen::_setHover(int column, ArrangeButtonRef slot, bool bucket) {
    // dragTo calls this for each pointer move; without the early return the whole tree would
    // repaint even while the target stays the same.
    if (_hoverColumn == column && _hoverSlot == slot && _hoverBucket == bucket) return;
    _hoverColumn = column;
    _hoverSlot = std::move(slot);
    _hoverBucket = bucket;
    update();
    // Children such as the panel read the hover state when they paint, so both the old and the new
    // target need an update.
    for (QWidget* w : findChildren<QWidget*>()) w->update();
}

// A second drag is ignored while one runs. `tile` is watched through a QPointer, since a rebuild
// may delete it before the drag ends.
void ArrangeButtonsScreen::beginDrag(ArrangeDrag data, QWidget* tile, QPoint grabPoint) {
    if (_drag) return;
    _drag = std::move(data);
    _dragSource = tile;
    _ghost->start(tile, grabPoint);
    if (auto* arrangeTile = qobject_cast<ArrangeTile*>(tile)) arrangeTile->setDragged(true);
}

void ArrangeButtonsScreen::dragTo(QPoint globalPos) {
    if (!_drag) return;
    // The ghost is a child of the screen and wants local coordinates, while _targetAt converts the
    // global point itself.
    _ghost->follow(mapFromGlobal(globalPos));
    const Target target = _targetAt(globalPos);
    _setHover(target.column, target.slot, target.bucket);
}

// Away from any accepting target neither branch runs, and the drag ends without a change.
void ArrangeButtonsScreen::endDrag(QPoint globalPos) {
    if (!_drag) return;
    const Target target = _targetAt(globalPos);
    const ArrangeDrag data = *_drag;
    // The target and a copy of the data are taken first, because _targetAt finds nothing without
    // `_drag`. The drag must be over before the drop, whose rebuild replaces the tiles.
    _cancelDrag();
    if (target.bucket) {
        platform::startUnawaited(dropOnBucket(data.button), QStringLiteral("Remove from channel"));
    } else if (target.column >= 0) {
        std::optional<int> index;
        // The slot is turned into its present index; move corrects it when the button comes from
        // the same column.
        if (target.slot) index = _cols.indexIn(target.column, target.slot);
        platform::startUnawaited(drop(data, target.column, index), QStringLiteral("Arrange drop"));
    }
}

void ArrangeButtonsScreen::_cancelDrag() {
    _drag.reset();
    // The pointer is null if the tile has been deleted meanwhile; the cast then gives null and the
    // step is skipped.
    if (auto* tile = qobject_cast<ArrangeTile*>(_dragSource.data())) tile->setDragged(false);
    _dragSource = nullptr;
    _ghost->hide();
    _setHover(-1, nullptr, false);
}

}  // namespace corvane::screens
