#include "widgets/room_list/group_header.h"

#include "widgets/room_list/room_list_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvane::widgets::room_list {

namespace {

constexpr int kPad = 8;
constexpr int kMainLine = 32;
constexpr int kBadge = 24;
constexpr int kGap = 8;

}  // namespace

GroupHeader::GroupHeader(RoomListView& view, const QString& key, QWidget* parent)
    : TapSurface(parent), _view(view), _key(key) {
    setObjectName(QStringLiteral("room-list-group-") + (key == elsewhereKey() ? QStringLiteral("off") : key));
}

void GroupHeader::showEvent(QShowEvent* event) {
    TapSurface::showEvent(event);
    _makeActions();
}

void GroupHeader::_makeActions() {
    // Made when first shown: a long list shows its headers as they come into sight.
    if (_state) return;
    RoomListView* v = &_view;
    const QString room = _key;
    _state = makeAct(
        QStringLiteral("State…"), [v, room] { v->_toggleRoomChips(room, false); }, ListStyle::normal, this);
    _state->setObjectName(QStringLiteral("group-state"));
    _call = makeAct(
        QStringLiteral("Call…"), [v, room] { v->_toggleRoomChips(room, true); }, ListStyle::secondary, this);
    _call->setObjectName(QStringLiteral("group-call"));
    _state->setVisible(_look.room.has_value());
    _call->setVisible(_look.room.has_value());
    _placeActions();
}

void GroupHeader::setLook(HeaderLook look, bool compact) {
    const bool placement = compact != _compact || look.room.has_value() != _look.room.has_value();
    _look = std::move(look);
    _compact = compact;
    if (!_state) {
        update();
        return;
    }
    _state->setVisible(_look.room.has_value());
    _call->setVisible(_look.room.has_value());
    if (placement) _placeActions();
    update();
}

void GroupHeader::resizeEvent(QResizeEvent*) { _placeActions(); }

void GroupHeader::_placeActions() {
    const int badgeRoom = kBadge + 16;
    if (!_look.room || !_state) {
        _mainRight = width() - kPad - badgeRoom;
        return;
    }
    const int ws = _state->sizeHint().width();
    const int wc = _call->sizeHint().width();
    const int total = ws + wc + 6;
    const int right = width() - kPad;
    if (!_compact) {
        const int y = (kHeight - 32) / 2;
        _call->setGeometry(right - wc, y, wc, 32);
        _state->setGeometry(right - wc - 6 - ws, y, ws, 32);
        _mainRight = right - total - kGap - badgeRoom;
        return;
    }
    const double scale = std::min(1.0, double(std::max(1, width() - 2 * kPad - badgeRoom)) / total);
    const int y = kPad + kMainLine + 6;
    const int sc = int(wc * scale);
    const int ss = int(ws * scale);
    _call->setGeometry(right - sc, y, sc, 32);
    _state->setGeometry(right - sc - 6 - ss, y, ss, 32);
    _mainRight = right - badgeRoom;
}

void GroupHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ListColors& c = _view.colors();
    if (_look.background.isValid()) p.fillRect(rect(), _look.background);
    p.fillRect(QRect(0, height() - 1, width(), 1), c.border);

    const int top = kPad;
    int x = 12;
    p.setPen(c.muted);
    p.setFont(sizedFont(this, 14, QFont::Normal));
    p.drawText(QRect(x, top, 16, kMainLine), Qt::AlignCenter,
               _look.expanded ? QStringLiteral("▾") : QStringLiteral("▸"));
    x += 22;
    const QFont titleFont = sizedFont(this, 15, QFont::Bold);
    const QFontMetrics tm(titleFont);
    const int titleRoom = std::max(40, (_mainRight - x) / 2);
    const QString title = tm.elidedText(_look.title, Qt::ElideRight, titleRoom);
    p.setFont(titleFont);
    p.setPen(c.ink);
    p.drawText(QRect(x, top, titleRoom, kMainLine), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += tm.horizontalAdvance(title) + 12;
    if (_look.room) {
        p.fillRect(QRectF(x, top + (kMainLine - 15) / 2.0, 4, 15), _look.bar);
        x += 10;
        const QFont wordsFont = sizedFont(this, 13, QFont::DemiBold);
        const QFontMetrics wm(wordsFont);
        const int wordsRoom = std::max(0, _mainRight - x - 60);
        const QString words = wm.elidedText(_look.words, Qt::ElideRight, std::max(0, wordsRoom - 16));
        p.setFont(wordsFont);
        if (_look.pill) {
            const QRectF pill(x, top + kMainLine / 2.0 - 11, wm.horizontalAdvance(words) + 16, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(c.cardFace);
            p.drawRoundedRect(pill, 6, 6);
            p.setPen(_look.wordsColour);
            p.drawText(pill, Qt::AlignCenter, words);
            x = int(pill.right()) + 8;
        } else {
            p.setPen(_look.wordsColour);
            p.drawText(QRect(x, top, wordsRoom, kMainLine), Qt::AlignVCenter | Qt::AlignLeft, words);
            x += wm.horizontalAdvance(words) + 8;
        }
        if (!_look.age.isEmpty()) {
            p.setFont(sizedFont(this, 12, QFont::Normal));
            p.setPen(c.muted);
            p.drawText(QRect(x, top, std::max(0, _mainRight - x), kMainLine), Qt::AlignVCenter | Qt::AlignLeft,
                       _look.age);
        }
    }
    // The head count.
    const QString figure = QString::number(_look.count);
    const QFont badgeFont = sizedFont(this, 12, QFont::Bold);
    const int badgeWidth = std::max(kBadge, QFontMetrics(badgeFont).horizontalAdvance(figure) + 12);
    const int badgeRight = _look.room && !_compact ? _state->geometry().left() - kGap : width() - kPad;
    const QRectF badge(badgeRight - badgeWidth, top + (kMainLine - kBadge) / 2.0, badgeWidth, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(c.cardInk);
    p.drawRoundedRect(badge, kBadge / 2.0, kBadge / 2.0);
    p.setFont(badgeFont);
    p.setPen(_look.count > 0 ? c.cardFace : c.faint);
    p.drawText(badge, Qt::AlignCenter, figure);
}

void GroupHeader::tapped() { _view._tapGroup(_key, _look.room); }

}  // namespace corvane::widgets::room_list
