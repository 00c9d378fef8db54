/*
 * Shows a scrollable band with one card per room, and a note below them for names that clash.
 * `refresh` runs on each change of the recorder or the options: it matches the number of cards to
 * the rooms, fills them by position, then places them and updates the height. Placement and size
 * hints share one geometry, so the content height fits the cards. A left click on a card picks its
 * room through the shared actions.
 */
#include "screens/main/rooms/room_band.h"

#include "screens/main/rooms/room_state_actions.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/rooms/room_state_card.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace corvane::screens {

namespace {

constexpr int kNoteGap = 8;

}  // namespace

RoomBand::RoomBand(RoomStateActions& actions, std::shared_ptr<widgets::SecondTicker> ticker, bool full, QWidget* parent)
    : QScrollArea(parent), _actions(actions), _ticker(std::move(ticker)), _full(full) {
    setObjectName(full ? QStringLiteral("room-band-full") : QStringLiteral("room-band"));
    // A Tab stop: a screen reader names it by what it holds.
    setAccessibleName(QStringLiteral("Room states"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized by hand in `_place`, so the scroll area must not stretch it.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    _content = new QWidget(this);
    _content->setAutoFillBackground(false);
    _note = new QLabel(_content);
    _note->setObjectName(QStringLiteral("room-band-note"));
    _note->setWordWrap(true);
    ui::setTextStyle(_note, ui::TextStyle::small);
    _note->hide();
    setWidget(_content);
    // `setWidget` switches the fill on again, so it has to be turned off once more after that
    // call.
    _content->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, _full ? QSizePolicy::Expanding : QSizePolicy::Maximum);

    connect(&_actions.recorder(), &services::RoomStateRecorder::changed, this, &RoomBand::refresh);
    connect(&_actions, &RoomStateActions::optionsChanged, this, &RoomBand::refresh);
    refresh();
}

RoomBand::~RoomBand() = default;

QString RoomBand::clashNote(const QStringList& names) {
    return QStringLiteral("Not shown: %1. Another column has the same name, so a signal cannot say which one it meant.")
        .arg(names.join(QStringLiteral(", ")));
}

bool RoomBand::isEmptyBand() const {
    return _actions.recorder().rooms().isEmpty() && _actions.recorder().clashingNames().isEmpty();
}

RoomBandGeometry RoomBand::geometryFor(double width) const {
    return roomBandGeometry(width, int(_actions.recorder().rooms().size()), _actions.cardTimerFill(),
                            _actions.cardShowLastSignal());
}

// Cards with a height of 120 and a note of 30 give 120 + 8 + 30 = 158; without cards the gap is
// dropped and the note alone gives 30. `isHidden` is asked instead of `isVisible`, which would be
// false for as long as the band itself is not shown.
int RoomBand::contentHeightFor(int width) const {
    if (isEmptyBand()) return 0;
    int height = int(std::ceil(geometryFor(width).wrapHeight(int(_cards.size()))));
    if (!_note->isHidden()) height += (height > 0 ? kNoteGap : 0) + _note->heightForWidth(width);
    return height;
}

QSize RoomBand::sizeHint() const {
    const int width = std::max(viewport()->width(), 158);
    int height = contentHeightFor(width);
    // In a window 900 high the band asks for at most 300, and taller content scrolls. The full
    // band has no such limit.
    if (!_full && window()) height = std::min(height, window()->height() / 3);
    return {width, height};
}

// Content 40 high keeps 40 and taller content may shrink to 60, while an empty band stays at 0.
QSize RoomBand::minimumSizeHint() const { return {0, _full ? 0 : std::min(sizeHint().height(), 60)}; }

void RoomBand::refresh() {
    const services::RoomStateRecorder& recorder = _actions.recorder();
    const QStringList rooms = recorder.rooms();
    while (_cards.size() > rooms.size()) delete _cards.takeLast();
    // Cards are kept and reused by position, so one card can show another room after the list
    // changes. New ones need `show()`, because Qt leaves a child hidden when it is added to a
    // parent already on screen.
    while (_cards.size() < rooms.size()) {
        auto* card = new widgets::RoomStateCard(_ticker, _content);
        card->installEventFilter(this);
        card->setCursor(Qt::PointingHandCursor);
        card->show();
        _cards << card;
    }
    const QList<models::RoomStateButton> patientButtons = _actions.patientButtons();
    // The cards' default clock: the network time, as the states' times are the senders'.
    const QPointer<RoomStateActions> actions(&_actions);
    // The cards keep this clock, so it guards against the actions having gone and then falls back
    // to the local time.
    const auto netNow = [actions] { return actions ? actions->netNow() : models::Timestamp::now(); };
    for (int i = 0; i < rooms.size(); ++i) {
        const QString& room = rooms.at(i);
        widgets::RoomStateCardInputs in;
        in.room = room;
        const auto it = recorder.roomStates().constFind(room);
        // A room without a recorded state leaves `entry` as it was constructed.
        if (it != recorder.roomStates().cend()) in.entry = *it;
        in.stateButtons = _actions.roomStateButtonsFor(room);
        in.showLastSignal = _actions.cardShowLastSignal();
        in.clock = netNow;
        in.people = _actions.peopleIn(room);
        in.patientStates = patientButtons;
        in.timerFill = _actions.cardTimerFill();
        _cards.at(i)->setObjectName(QStringLiteral("room-card-") + room);
        _cards.at(i)->setInputs(std::move(in));
    }
    const QStringList clashing = recorder.clashingNames();
    _note->setVisible(!clashing.isEmpty());
    QPalette muted = _note->palette();
    muted.setColor(QPalette::WindowText, ui::AppThemeLookup::of(this).surfaces().textMuted);
    _note->setPalette(muted);
    if (!clashing.isEmpty()) _note->setText(clashNote(clashing));
    // Comes after the note's text and visibility are set, because both go into the heights
    // computed here.
    _place();
    _applyHeight();
}

void RoomBand::_applyHeight() {
    // No rooms and no note: the band takes no space at all.
    if (!_full) setMaximumHeight(sizeHint().height());
    updateGeometry();
}

void RoomBand::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The window is known for sure only when the band is shown, and it can differ the next time.
    // The filter moves along, so only the current window drives the height.
    if (_watchedWindow != window()) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        if (_watchedWindow && _watchedWindow != this) _watchedWindow->installEventFilter(this);
    }
    _applyHeight();
}

void RoomBand::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _place();
    // `_applyHeight` can itself cause a resize, so a change of height alone does not call it
    // again.
    if (event->oldSize().width() != event->size().width()) _applyHeight();
}

void RoomBand::_place() {
    const int width = viewport()->width();
    const RoomBandGeometry g = geometryFor(width);
    for (int i = 0; i < _cards.size(); ++i) _cards.at(i)->setGeometry(g.cardRect(i).toRect());
    const int wrap = int(std::ceil(g.wrapHeight(int(_cards.size()))));
    if (!_note->isHidden())
        _note->setGeometry(0, wrap + (wrap > 0 ? kNoteGap : 0), width, _note->heightForWidth(width));
    // The scroll range follows from this size, so it uses the same height sum as the size hint.
    _content->resize(width, contentHeightFor(width));
}

bool RoomBand::eventFilter(QObject* watched, QEvent* event) {
    // A third of the window's height at most: follow the window.
    if (watched == _watchedWindow && event->type() == QEvent::Resize) _applyHeight();
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* card = qobject_cast<widgets::RoomStateCard*>(watched);
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        // The position test lets a user drag off the card to cancel.
        if (card && mouse->button() == Qt::LeftButton && card->rect().contains(mouse->position().toPoint())) {
            // The room is read from the card at the time of the click, as a reused card may have
            // changed rooms.
            _actions.pickRoom(card->inputs().room);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace corvane::screens
