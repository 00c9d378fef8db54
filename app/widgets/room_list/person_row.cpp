#include "widgets/room_list/person_row.h"

#include "widgets/room_list/room_list_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane::widgets::room_list {

namespace {

constexpr int kRowPad = 8;
constexpr int kTokenLeft = 10;
constexpr int kToken = 30;
constexpr int kRowMainLine = 36;
constexpr int kClockMinWidth = 56;
constexpr int kClockSlack = 16;
constexpr int kActGap = 6;
constexpr int kTwoPartGap = 8;
constexpr double kRadius = 8;
constexpr double kStaleOpacity = 0.45;

}  // namespace

PersonRow::PersonRow(RoomListView& view, const QString& key, QWidget* parent)
    : TapSurface(parent), _view(view), _key(key) {
    setObjectName(QStringLiteral("room-list-row-") + key);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PersonRow::showEvent(QShowEvent* event) {
    TapSurface::showEvent(event);
    _makeActions();
}

void PersonRow::_makeActions() {
    if (_state) return;
    RoomListView* v = &_view;
    const QString k = _key;
    _today = makeAct(
        QStringLiteral("Today…"), [v, k] { v->_toggleRowChips(&RoomListState::dayChipsPerson, k); },
        ListStyle::selected, this);
    _today->setObjectName(QStringLiteral("row-today"));
    _state = makeAct(
        QStringLiteral("State…"), [v, k] { v->_toggleRowChips(&RoomListState::stateChipsPerson, k); },
        ListStyle::normal, this);
    _state->setObjectName(QStringLiteral("row-state"));
    _move = makeAct(
        QStringLiteral("Move to…"), [v, k] { v->_toggleRowChips(&RoomListState::moveChipsPerson, k); },
        ListStyle::secondary, this);
    _move->setObjectName(QStringLiteral("row-move"));
    _checkout = makeAct(
        QStringLiteral("Check out"), [v, k] { v->_checkout(k); }, ListStyle::destructive, this);
    _checkout->setObjectName(QStringLiteral("row-checkout"));
    // Made while the row is being shown: each is shown or hidden by hand.
    _state->show();
    _move->show();
    _today->setVisible(_look.today);
    _checkout->setVisible(_look.checkout);
    _placeActions();
    _clockWidth = clockWidthFor(clockText());
}

void PersonRow::setLook(RowLook look, bool compact) {
    const bool placement = compact != _compact || look.today != _look.today || look.checkout != _look.checkout;
    _look = std::move(look);
    _compact = compact;
    // A row not yet shown makes its actions and measures its clock when it is.
    if (!_state) return;
    _today->setVisible(_look.today);
    _checkout->setVisible(_look.checkout);
    if (placement) _placeActions();
    _clockWidth = clockWidthFor(clockText());
    update();
}

int PersonRow::clockWidthFor(const QString& text) const {
    return std::max(kClockMinWidth, QFontMetrics(clockFont()).horizontalAdvance(text) + kClockSlack);
}

QFont PersonRow::clockFont() const {
    QFont f = sizedFont(this, 14, QFont::Bold);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return f;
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

QString PersonRow::clockText() const { return _view.rowClockText(_look.person); }

void PersonRow::updateClock() {
    // A clock that grew takes room from the state words: the whole row repaints.
    const int wanted = clockWidthFor(clockText());
    if (wanted > _clockWidth) {
        _clockWidth = wanted;
        update();
        return;
    }
    update(clockRect());
}

void PersonRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ListColors& c = _view.colors();
    // The box and its border.
    QColor borderColour = c.border;
    double border = 1;
    if (_look.located) {
        borderColour = c.emergency;
        border = 2;
    } else if (_look.incoming) {
        borderColour = c.incoming;
        border = 2;
    } else if (_look.selected) {
        borderColour = c.selection;
        border = 2;
    }
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(borderColour, border));
    p.setBrush(_look.overdue ? c.emergency : c.row);
    p.drawRoundedRect(box, kRadius, kRadius);

    // The token.
    const QRectF token(kTokenLeft, kRowPad + (kRowMainLine - kToken) / 2.0, kToken, kToken);
    p.save();
    if (_look.stale) p.setOpacity(kStaleOpacity);
    p.setPen(QPen(c.cardFace, 2));
    p.setBrush(_look.token);
    p.drawEllipse(token.adjusted(1, 1, -1, -1));
    p.setPen(c.cardFace);
    p.setFont(sizedFont(this, _look.monogram.size() > 2 ? 10 : 12, QFont::Bold));
    p.drawText(token, Qt::AlignCenter, _look.monogram);
    p.restore();

    // Name, state and clock: four parts name, four parts state, the clock fixed.
    const QRect clock = clockRect();
    const int left = kTokenLeft + kToken + 10;
    const int flex = std::max(0, clock.left() - 8 - left);
    const QRect nameBox(left, kRowPad, flex / 2 - 4, kRowMainLine);
    const QRect stateBox(left + flex / 2 + 4, kRowPad, flex / 2 - 4, kRowMainLine);
    const QFont nameFont = sizedFont(this, 14, _look.nameBold ? QFont::Bold : QFont::Normal);
    p.setFont(nameFont);
    p.setPen(_look.nameColour);
    if (_look.caption.isEmpty()) {
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(nameFont).elidedText(_look.name, Qt::ElideRight, nameBox.width()));
    } else {
        const QRect top(nameBox.left(), nameBox.top(), nameBox.width(), nameBox.height() / 2);
        const QRect under(nameBox.left(), top.bottom() + 1, nameBox.width(), nameBox.height() / 2);
        p.drawText(top, Qt::AlignBottom | Qt::AlignLeft,
                   QFontMetrics(nameFont).elidedText(_look.name, Qt::ElideRight, top.width()));
        const QFont captionFont = sizedFont(this, 11, QFont::Normal);
        p.setFont(captionFont);
        p.setPen(_look.captionColour);
        p.drawText(under, Qt::AlignTop | Qt::AlignLeft,
                   QFontMetrics(captionFont).elidedText(_look.caption, Qt::ElideRight, under.width()));
    }
    if (!_look.words.isEmpty()) {
        const QFont wordsFont = sizedFont(this, 13, QFont::DemiBold);
        const QFontMetrics fm(wordsFont);
        p.setFont(wordsFont);
        if (_look.pill) {
            const QString text = fm.elidedText(_look.words, Qt::ElideRight, stateBox.width() - 16);
            const QRectF pill(stateBox.left(), stateBox.center().y() - 11, fm.horizontalAdvance(text) + 16, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(c.cardFace);
            p.drawRoundedRect(pill, 6, 6);
            p.setPen(_look.wordsColour);
            p.drawText(pill, Qt::AlignCenter, text);
        } else {
            p.setPen(_look.wordsColour);
            p.drawText(stateBox, Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(_look.words, Qt::ElideRight, stateBox.width()));
        }
    }
    p.setFont(clockFont());
    p.setPen(_look.overdue ? c.emergencyText : c.clock);
    p.drawText(clock, Qt::AlignVCenter | Qt::AlignRight, clockText());
}

void PersonRow::tapped() { _view._select(SelPerson{_key}); }

}  // namespace corvane::widgets::room_list
