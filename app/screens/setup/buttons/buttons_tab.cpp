/*
 * Builds the Buttons tab around three editors, for the board, the emergency buttons and the quick
 * replies. The editors hold the data and do the work; this class turns their state into specs and
 * widget settings, and clicks into calls on them. A change in an editor queues one refresh(),
 * which ends by emitting changed for the channel selectors handed out. The board section follows
 * its editor by itself, so refresh() leaves it alone. The constructor's order matters: the editors
 * first, then the widgets that use them, then the first refresh().
 */
#include "screens/setup/buttons/buttons_tab.h"

#include "screens/setup/buttons/board_section.h"
#include "screens/setup/buttons/shared_button_editor.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/role_gate.h"
#include "widgets/setup/setup_cards.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// Draws a triangle with an exclamation mark in it. The corners are set in by 1, which leaves room
// for half of the 1.8 wide pen. The mark follows the height of the box: at a height of 20 the
// stroke runs from 7.6 to 13.2 below the top and the dot sits at 16.
void warningGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top() + 1);
    triangle.lineTo(box.right() - 1, box.bottom() - 1);
    triangle.lineTo(box.left() + 1, box.bottom() - 1);
    triangle.closeSubpath();
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(triangle);
    const double x = box.center().x();
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.38), QPointF(x, box.top() + box.height() * 0.66));
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.8));
}

// Draws the head of an arrow pointing left, then goes back to its tip and adds a curve that ends
// at the bottom right. The brush is switched off because a set brush would fill these open shapes.
void replyGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath arrow;
    arrow.moveTo(box.left() + box.width() * 0.4, box.top() + box.height() * 0.2);
    arrow.lineTo(box.left() + 1, box.top() + box.height() * 0.5);
    arrow.lineTo(box.left() + box.width() * 0.4, box.top() + box.height() * 0.8);
    arrow.moveTo(box.left() + 1, box.top() + box.height() * 0.5);
    arrow.cubicTo(box.right(), box.top() + box.height() * 0.45, box.right(), box.top() + box.height() * 0.7,
                  box.right() - 1, box.bottom() - 1);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
}

// A walking figure: head, body, a stepping leg pair and swinging arms.
void walkerGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The brush is for the head alone and is switched off after the ellipse.
    painter.setBrush(color);
    const double w = box.width();
    const double h = box.height();
    // The points are shares of the box added to its corner. A GlyphBox of size 16 passes a 14 by
    // 14 box, which puts the head at (7.7, 1.96) from that corner with a radius of 1.4.
    const QPointF at = box.topLeft();
    painter.drawEllipse(at + QPointF(w * 0.55, h * 0.14), w * 0.1, w * 0.1);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(at + QPointF(w * 0.52, h * 0.3), at + QPointF(w * 0.45, h * 0.62));
    painter.drawLine(at + QPointF(w * 0.45, h * 0.62), at + QPointF(w * 0.3, h * 0.92));
    painter.drawLine(at + QPointF(w * 0.45, h * 0.62), at + QPointF(w * 0.62, h * 0.9));
    painter.drawLine(at + QPointF(w * 0.5, h * 0.38), at + QPointF(w * 0.3, h * 0.5));
    painter.drawLine(at + QPointF(w * 0.5, h * 0.38), at + QPointF(w * 0.7, h * 0.5));
}

// These four give the callbacks below something to return when the board editor is gone: a
// finished task with a no, with nothing, with no item or with an empty list. The caller can await
// the result in the same way as a real one.
QCoro::Task<bool> answerNo() { co_return false; }
QCoro::Task<void> doNothing() { co_return; }
QCoro::Task<std::optional<models::LayoutItem>> placeNothing() { co_return std::nullopt; }
QCoro::Task<QList<services::BucketButton>> emptyBucket() { co_return {}; }

// Draws through a plain function pointer. A null glyph paints nothing but the widget keeps its
// size, which _repliesSpec() uses for replies without a mark.
class GlyphBox final : public QWidget {
public:
    using Glyph = void (*)(QPainter&, const QRectF&, const QColor&);
    GlyphBox(Glyph glyph, int size, QWidget* parent) : QWidget(parent), _glyph(glyph) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_glyph) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel on each side is left free for the width of the pen.
        _glyph(painter, QRectF(rect()).adjusted(1, 1, -1, -1), ui::AppThemeLookup::of(this).status().accent);
    }

private:
    Glyph _glyph;
};

}  // namespace

// The board editor is made first because the other two ask its sharing part to confirm a removal.
// They reach it through a QPointer, and once it is gone the answer is no.
ButtonsTab::ButtonsTab(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("setup-buttons"));
    _board = new BoardEditor(_context, this, this);
    QPointer<BoardEditor> board(_board);
    _emergency = new EmergencyEditor(
        _context, this,
        [board](QString label) { return board ? board->sharing().confirmRemove(std::move(label)) : answerNo(); }, this);
    _replies = new QuickRepliesEditor(
        _context, this,
        [board](QString label, std::optional<QString> message) {
            return board ? board->sharing().confirmRemove(std::move(label), std::move(message)) : answerNo();
        },
        this);
    connect(_board, &BoardEditor::channelSwitched, this, &ButtonsTab::channelSwitched);
    // Redrawn on a later turn: a change may come from inside a row's own handler.
    connect(_board, &BoardEditor::changed, this, &ButtonsTab::_queueRefresh);
    connect(_emergency, &EmergencyEditor::changed, this, &ButtonsTab::_queueRefresh);
    connect(_replies, &QuickRepliesEditor::changed, this, &ButtonsTab::_queueRefresh);
    _buildSections();
    refresh();
}

// Returns the gate around the child, or the bare child when the context has no account. Callers
// must therefore add the returned widget to the layout and not the child they passed in.
QWidget* ButtonsTab::_gated(QWidget* child, models::Capability capability, std::optional<QString> message) {
    if (!_context.account()) return child;
    return new widgets::RoleGate(*_context.account(), capability, child, widgets::RoleGateMode::disable,
                                 std::move(message), this);
}

// Wraps the board's channel state in functions, so a selector reads the present values when it
// asks. Once the tab is gone they answer with an empty list, no id, the word "Channel", not busy,
// and a task that does nothing.
ChannelSelectorSource ButtonsTab::_selectorSource() {
    // The chip may outlive the board by a moment (another tab holds it): it asks
    // through an alive token, never through a dangling editor.
    BoardEditor* board = _board;
    const platform::LifeWatch life = _life.watch();
    ChannelSelectorSource source;
    source.channels = [board, life] { return !life.alive() ? QList<models::ChannelItem>{} : board->boardChannels(); };
    source.selectedId = [board, life]() -> std::optional<QString> {
        if (!life.alive()) return std::nullopt;
        return board->selectedChannelId();
    };
    source.selectedName = [board, life] {
        return !life.alive() ? QStringLiteral("Channel") : board->selectedChannelName();
    };
    // The watch must stand to the left of &&, because it keeps the raw pointer from being used
    // after the tab is gone.
    source.busy = [board, life] { return life.alive() && board->saving(); };
    source.select = [board, life](QString id) {
        return !life.alive() ? doNothing() : board->selectChannel(std::move(id));
    };
    return source;
}

// Makes a further selector for the same board. The tab keeps no pointer to it; the changed signal
// at the end of refresh() keeps it up to date, while the tab's own selector is refreshed directly.
ChannelSelector* ButtonsTab::makeChannelSelector(const QString& label, const QString& dialogTitle, QWidget* parent) {
    auto* selector = new ChannelSelector(_selectorSource(), label, dialogTitle, parent);
    connect(this, &ButtonsTab::changed, selector, &ChannelSelector::refresh);
    return selector;
}

// Without the right to edit the board, the result has none of the functions below set, so a caller
// has to test one before calling it. With the right, they go through a QPointer and fall back to
// the finished tasks above.
SharedButtonOps ButtonsTab::sharedButtonOps() {
    if (!_context.can(models::Capability::editBoard)) return {};
    QPointer<BoardEditor> board(_board);
    SharedButtonOps ops;
    ops.loadBucket = [board] { return board ? board->sharing().loadBucket(true) : emptyBucket(); };
    ops.addShared = [board](services::BucketButton button) {
        return board ? board->sharing().addShared(std::move(button)) : placeNothing();
    };
    ops.removeFromChannel = [board](models::LayoutItem item) {
        return board ? board->sharing().removeFromChannel(std::move(item)) : answerNo();
    };
    return ops;
}

// May be called after the sections are built: the lambda given to the board section reads
// _roomStates when it is called, so a source set later is still found.
void ButtonsTab::setRoomStatesSource(std::function<QList<models::RoomStateButton>()> source) {
    _roomStates = std::move(source);
}

// Lays out the tab from top to bottom, once. The emergency and reply sections start with empty
// specs and get their contents from refresh(). The editors must exist already, because the
// selector source and the board section take _board.
void ButtonsTab::_buildSections() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    column->addWidget(widgets::tabScope(QStringLiteral("Changes here apply to every screen on this account."), this));

    _selector =
        new ChannelSelector(_selectorSource(), QStringLiteral("Editing"), QStringLiteral("Edit buttons for channel"));
    auto* selectorRow = new QWidget;
    auto* selectorLine = new QHBoxLayout(selectorRow);
    selectorLine->setContentsMargins(0, 0, 0, 0);
    selectorLine->addWidget(_selector);
    selectorLine->addStretch(1);
    column->addWidget(_gated(selectorRow, models::Capability::editBoard, std::nullopt));

    QPointer<ButtonsTab> self(this);
    _boardSection = new BoardSection(_context, *_board, [self] {
        return self && self->_roomStates ? self->_roomStates() : QList<models::RoomStateButton>{};
    });
    column->addWidget(_gated(_boardSection, models::Capability::editBoard, QString()));

    // The offer-replies card.
    auto* offer = new QWidget;
    auto* offerColumn = new QVBoxLayout(offer);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    offerColumn->addWidget(widgets::themedLabel(kSharedLine, ui::TextStyle::small, widgets::TextRole::muted, offer));
    // The loading text, the error line and the check box share this card, and refresh() shows one
    // of the three at a time.
    _offerLoading =
        widgets::themedLabel(QStringLiteral("Loading…"), ui::TextStyle::body, widgets::TextRole::faint, offer);
    offerColumn->addWidget(_offerLoading);
    _offerError = widgets::sectionError(
        kReadError, ui::AppThemeLookup::of(this).status().accent,
        [self] {
            if (self) self->_context.accountSettings().reload();
        },
        offer);
    _offerError->setObjectName(QStringLiteral("offer-replies-error"));
    offerColumn->addWidget(_offerError);
    // A click goes to the editor to be saved. refresh() then writes the editor's value back into
    // the row, so the row follows the editor.
    _offerCheck = new widgets::SetupCheckRow(
        [self](bool value) {
            if (self) self->_replies->saveOfferReplies(value);
        },
        QStringLiteral(
            "On by default. Each signal then shows the reply buttons below, and pressing one answers and "
            "acknowledges it. Off, a signal shows Acknowledge instead, on every screen. Deleting every reply "
            "below does the same."),
        QStringLiteral("Offer reply buttons"), true, QStringLiteral("offer-replies-check"), offer);
    offerColumn->addWidget(_offerCheck);
    auto* offerCard = new widgets::StatusCard(offer);
    offerCard->setObjectName(QStringLiteral("offer-replies-card"));
    column->addWidget(_gated(offerCard, models::Capability::accountSettings, std::nullopt));

    _repliesSection = new EditableSection({});
    _repliesSection->setObjectName(QStringLiteral("setup-quick-replies"));
    // The opacity effect from refresh() goes on this outer box, so the section and its gate fade
    // together. A widget can hold one graphics effect, and this leaves the section's own slot
    // free.
    _repliesFade = new QWidget;
    auto* fadeColumn = new QVBoxLayout(_repliesFade);
    fadeColumn->setContentsMargins(0, 0, 0, 0);
    fadeColumn->addWidget(_gated(_repliesSection, models::Capability::editQuickReplies, std::nullopt));
    column->addWidget(_repliesFade);

    _emergencySection = new EditableSection({});
    _emergencySection->setObjectName(QStringLiteral("setup-emergency"));
    column->addWidget(_gated(_emergencySection, models::Capability::editEmergencyLayout, std::nullopt));
    column->addStretch(1);
}

// Takes items, busy and state from the emergency editor as they are now. The callbacks hold the
// editor and not the tab, since they need nothing else. Opening a dialog, removing and loading are
// tasks and go through startSetupTask(); reorder() is a plain call.
EditableSectionSpec ButtonsTab::_emergencySpec() {
    const auto theme = ui::AppThemeLookup::of(this);
    QPointer<EmergencyEditor> emergency(_emergency);
    EditableSectionSpec spec;
    spec.title = QStringLiteral("Emergency buttons");
    spec.icon = warningGlyph;
    spec.accent = theme.status().danger;
    spec.borderColour = theme.surfaces().emergencyBorder;
    spec.gradientTop = theme.surfaces().emergencyTop;
    spec.gradientBottom = theme.surfaces().emergencyBottom;
    spec.emptyText = QStringLiteral("No emergency buttons yet. Tap \"Add button\".");
    spec.errorText =
        QStringLiteral("Could not load the emergency buttons (shared account layout). Check your connection.");
    spec.items = _emergency->items();
    spec.onAdd = [emergency] {
        if (emergency) startSetupTask(emergency->openDialog(std::nullopt), QStringLiteral("Emergency button"));
    };
    spec.onEdit = [emergency](int index) {
        if (emergency) startSetupTask(emergency->openDialog(index), QStringLiteral("Emergency button"));
    };
    spec.onDelete = [emergency](int index) {
        if (emergency) startSetupTask(emergency->remove(index), QStringLiteral("Remove emergency button"));
    };
    spec.onReorder = [emergency](int from, int to) {
        if (emergency) emergency->reorder(from, to);
    };
    spec.onRetry = [emergency] {
        if (emergency) startSetupTask(emergency->load(), QStringLiteral("Emergency buttons"));
    };
    spec.busy = _emergency->loop().isRunning();
    spec.state = _emergency->state();
    return spec;
}

// Follows the same pattern as _emergencySpec(), with a header, a footer note and a leading mark
// added. The header and the marks are built by functions, so the section can ask for new widgets
// when it needs them.
EditableSectionSpec ButtonsTab::_repliesSpec() {
    const auto theme = ui::AppThemeLookup::of(this);
    QPointer<QuickRepliesEditor> replies(_replies);
    EditableSectionSpec spec;
    spec.title = QStringLiteral("Quick reply buttons");
    spec.icon = replyGlyph;
    spec.accent = theme.status().accent;
    spec.borderColour = theme.card().border;
    spec.gradientTop = theme.card().top;
    spec.gradientBottom = theme.card().bottom;
    spec.emptyText = QStringLiteral(
        "No reply buttons: signals show Acknowledge instead. Tap \"Add button\" to offer replies again.");
    // The section takes layout items, so the plain strings are wrapped. The size is read before
    // each append, which numbers three replies 0, 1 and 2.
    for (const QString& reply : _replies->replies()) spec.items << models::LayoutItem(reply, spec.items.size());
    // At the cap onAdd stays unset. Specs are rebuilt on refresh, so it comes back once there are
    // fewer replies again.
    if (_replies->replies().size() < kQuickReplyCap)
        spec.onAdd = [replies] {
            if (replies) startSetupTask(replies->openDialog(std::nullopt), QStringLiteral("Quick reply"));
        };
    spec.onEdit = [replies](int index) {
        if (replies) startSetupTask(replies->openDialog(index), QStringLiteral("Quick reply"));
    };
    spec.onDelete = [replies](int index) {
        if (replies) startSetupTask(replies->remove(index), QStringLiteral("Remove quick reply"));
    };
    spec.onReorder = [replies](int from, int to) {
        if (replies) replies->move(from, to);
    };
    spec.onRetry = [replies] {
        if (replies) startSetupTask(replies->load(), QStringLiteral("Quick replies"));
    };
    spec.busy = _replies->loop().isRunning();
    // While a loaded list is there the section counts as ready, whatever state() says; the load
    // state matters only without one.
    spec.state = _replies->loaded() ? SectionState::ready : _replies->state();
    // Captures nothing and so needs no guard. It explains the walking figure that marks some of
    // the rows below.
    spec.header = [] {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new GlyphBox(walkerGlyph, 16, row));
        auto* text =
            widgets::themedLabel(QStringLiteral("Means \"on my way\": answering a page with it moves that person to "
                                                "the room on the floor plan."),
                                 ui::TextStyle::small, widgets::TextRole::faint, row);
        line->addWidget(text, 1);
        return row;
    };
    spec.footerNote = quickRepliesFooter(_replies->replies().size());
    spec.itemLeading = [replies](int index) -> QWidget* {
        if (!replies) return nullptr;
        // The index is compared with the present list first, since replies may have been removed
        // after this spec was built; such a row gets the empty mark.
        const bool going = index < replies->replies().size() && replies->meansGoing(replies->replies()[index]);
        // A reply that moves nobody gets an empty box of the same 20 pixels, so the rows keep one
        // indent and the tooltip has a place to appear.
        auto* mark = new GlyphBox(going ? walkerGlyph : nullptr, 20, nullptr);
        mark->setObjectName((going ? QStringLiteral("quick-reply-going-") : QStringLiteral("quick-reply-stays-")) +
                            QString::number(index));
        mark->setToolTip(going ? QStringLiteral("Means \"on my way\": moves the person on the floor plan")
                               : QStringLiteral("Does not move anyone"));
        if (going) mark->setAccessibleName(QStringLiteral("moves the person on the floor plan"));
        return mark;
    };
    return spec;
}

// The first change posts a refresh() and sets the flag; further ones, from whichever editor,
// return early until it has run.
void ButtonsTab::_queueRefresh() {
    if (_refreshQueued) return;
    _refreshQueued = true;
    QMetaObject::invokeMethod(this, &ButtonsTab::refresh, Qt::QueuedConnection);
}

// Replaces both specs, updates the offer card and emits changed at the very end, so that listeners
// read a tab that is already up to date.
void ButtonsTab::refresh() {
    // Cleared before the work starts, so a change raised during the redraw queues another one.
    _refreshQueued = false;
    _selector->refresh();
    _emergencySection->setSpec(_emergencySpec());
    _repliesSection->setSpec(_repliesSpec());
    // Half opacity while the account does not offer replies (not while unknown).
    const bool faded = _replies->offerReplies() == false;
    // An optional without a value is not equal to false, so faded is true only for a known no.
    // Comparing it with the effect in place means the effect is made or removed only when the
    // answer changes, not on every refresh.
    if (faded && !_repliesFade->graphicsEffect()) {
        auto* effect = new QGraphicsOpacityEffect(_repliesFade);
        effect->setOpacity(0.5);
        _repliesFade->setGraphicsEffect(effect);
    } else if (!faded && _repliesFade->graphicsEffect()) {
        // Setting null also deletes the old effect, as QWidget owns it.
        _repliesFade->setGraphicsEffect(nullptr);
    }
    const bool offerKnown = _replies->offerReplies().has_value();
    // An error counts only while no value is known; with one, the check box stays in view even if
    // the state is error.
    const bool offerFailed = !offerKnown && _replies->offerRepliesState() == SectionState::error;
    _offerLoading->setVisible(!offerKnown && !offerFailed);
    _offerError->setVisible(offerFailed);
    _offerCheck->setVisible(offerKnown);
    if (_replies->offerReplies()) _offerCheck->setValue(*_replies->offerReplies());
    emit changed();
}

// Passes the id to the board and the emergency editor; the replies editor is not told.
// maybeApply() comes after both, so a reload that either of them parks in this call is considered
// too.
void ButtonsTab::onLayoutChanged(const QString& layoutId) {
    _board->onLayoutChanged(layoutId);
    _emergency->onLayoutChanged(layoutId);
    _context.parking().maybeApply();
}

}  // namespace corvane::screens::setup
