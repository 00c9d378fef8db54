/*
 * Shows one person as a tappable row: paintPersonRow draws it in one piece and real buttons lie on
 * top. setLook stores what to show, and the first showEvent makes the buttons; until then _state
 * is null, which the methods here read as "not made yet". _placeActions sets the buttons and
 * leaves _mainRight, _clockWidthFor gives _clockWidth, and clockRect joins the two for painting.
 * Taps leave through the context's actions; the context is held by reference, so it must outlive
 * the row.
 */
#include "widgets/room_list/person_row.h"

#include "widgets/room_list/room_list_rules.h"
#include "widgets/tab_chain.h"

#include <QPainter>

#include <algorithm>

namespace corvane::widgets::room_list {

namespace {

constexpr int kClockMinWidth = 56;
constexpr int kClockSlack = 16;
constexpr int kActGap = 6;
constexpr int kTwoPartGap = 8;

}  // namespace

PersonRow::PersonRow(const ListContext& context, const QString& key, QWidget* parent)
    : TapSurface(parent), _ctx(context), _key(key) {
    setObjectName(QStringLiteral("room-list-row-") + key);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PersonRow::showEvent(QShowEvent* event) {
    TapSurface::showEvent(event);
    _makeActions();
}

void PersonRow::_makeActions() {
    // One null check stands for all four buttons, as they are made together. A row can be shown
    // many times, and without this a second set would be made over the first.
    if (_state) return;
    RoomListActions* actions = &_ctx.actions;
    // The handlers hold a copy of the key and the actions pointer, so they don't reach back into
    // the row.
    const QString k = _key;
    _today = makeAct(
        QStringLiteral("Today…"), [actions, k] { actions->toggleRowChips(ChipRow::personDay, k); }, ListStyle::selected,
        this);
    _today->setObjectName(QStringLiteral("row-today"));
    _state = makeAct(
        QStringLiteral("State…"), [actions, k] { actions->toggleRowChips(ChipRow::personState, k); }, ListStyle::normal,
        this);
    _state->setObjectName(QStringLiteral("row-state"));
    _move = makeAct(
        QStringLiteral("Move to…"), [actions, k] { actions->toggleRowChips(ChipRow::personMove, k); },
        ListStyle::secondary, this);
    _move->setObjectName(QStringLiteral("row-move"));
    _checkout = makeAct(
        QStringLiteral("Check out"), [actions, k] { actions->checkout(k); }, ListStyle::destructive, this);
    _checkout->setObjectName(QStringLiteral("row-checkout"));
    // Made while the row is being shown: each is shown or hidden by hand.
    _state->show();
    _move->show();
    _today->setVisible(_look.today);
    _checkout->setVisible(_look.checkout);
    _nameForAccessibility();
    _placeActions();
    _clockWidth = _clockWidthFor(clockText());
    // Made after the rest of the list: Tab reaches them right after the row.
    chainTabs(tabStops());
}

void PersonRow::_nameForAccessibility() {
    // A screen reader hears whom a row and its actions are about.
    setAccessibleName(_look.name);
    setAccessibleDescription(_look.words);
    if (!_state) return;
    for (CorvButton* act : {_today, _state, _move, _checkout})
        act->setAccessibleName(act->label() + QLatin1Char(' ') + _look.name);
}

void PersonRow::setLook(RowLook look, bool compact) {
    // Compared while _look still holds the old values. The button labels are fixed, so only the
    // stacking and the two optional buttons can call for a new placement here.
    const bool placement = compact != _compact || look.today != _look.today || look.checkout != _look.checkout;
    _look = std::move(look);
    _compact = compact;
    _nameForAccessibility();
    // A row not yet shown makes its actions and measures its clock when it is.
    if (!_state) return;
    _today->setVisible(_look.today);
    _checkout->setVisible(_look.checkout);
    if (placement) _placeActions();
    // Measured from the new look, so the width may shrink here, which updateClock doesn't allow.
    _clockWidth = _clockWidthFor(clockText());
    update();
}

int PersonRow::_clockWidthFor(const QString& text) const {
    // A text 30 px wide gives 46 and is raised to 56; one of 50 px gives 66.
    return std::max(kClockMinWidth, QFontMetrics(rowClockFont(font())).horizontalAdvance(text) + kClockSlack);
}

QList<CorvButton*> PersonRow::_shownActions() const {
    QList<CorvButton*> shown;
    if (_look.today) shown << _today;
    shown << _state << _move;
    if (_look.checkout) shown << _checkout;
    return shown;
}

void PersonRow::resizeEvent(QResizeEvent*) { _placeActions(); }

void PersonRow::_placeActions() {
    if (!_state) return;
    const QList<CorvButton*> shown = _shownActions();
    int total = 0;
    for (CorvButton* b : shown) total += b->sizeHint().width();
    total += kActGap * int(shown.size() - 1);
    const int right = width() - kRowPad;
    // In a row 600 wide with three buttons of 80, total is 252 and right is 592: the buttons start
    // at x 340 and y 10, and the main part ends at 332.
    if (!_compact) {
        int x = right - total;
        const int y = (kHeight - 32) / 2;
        for (CorvButton* b : shown) {
            const int w = b->sizeHint().width();
            b->setGeometry(x, y, w, 32);
            x += w + kActGap;
        }
        _mainRight = right - total - kTwoPartGap;
        return;
    }
    // Stacked under the main part, right-aligned, scaled down when too wide.
    const int room = std::max(1, width() - 2 * kRowPad);
    const double scale = total > room ? double(room) / total : 1.0;
    int x = right - int(total * scale);
    const int y = kRowPad + kRowMainLine + 6;
    for (CorvButton* b : shown) {
        const int w = int(b->sizeHint().width() * scale);
        b->setGeometry(x, y, w, 32);
        x += w + int(kActGap * scale);
    }
    _mainRight = right;
}

QRect PersonRow::clockRect() const { return QRect(_mainRight - _clockWidth, kRowPad, _clockWidth, kRowMainLine); }

QString PersonRow::clockText() const { return rowClock(_look.person, _ctx.in, _ctx.build.clock); }

void PersonRow::updateClock() {
    // A clock that grew takes room from the state words: the whole row repaints.
    const int wanted = _clockWidthFor(clockText());
    // A text that got narrower keeps the wider box, so the clock's left edge, and the name and
    // state words measured from it, stay put between ticks.
    if (wanted > _clockWidth) {
        _clockWidth = wanted;
        update();
        return;
    }
    update(clockRect());
}

void PersonRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPersonRow(p, _look, _ctx.colors, font(), RowFrame{size(), clockRect(), clockText()});
    _paintFocus(p);
}

void PersonRow::_tapped() { _ctx.actions.selectPerson(_key); }

}  // namespace corvane::widgets::room_list
