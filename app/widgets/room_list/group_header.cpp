/*
 * Keeps one group's look, places two buttons beside or below the painted line, and passes taps on
 * to the list's actions. setLook() stores the data, _placeActions() turns the width into button
 * places and _mainRight, and paintEvent() hands both to paintGroupHeader(). The buttons are made
 * in the first show event, so code that can run earlier tests _state, which also stands for _call.
 */
#include "widgets/room_list/group_header.h"

#include "widgets/room_list/room_list_rules.h"
#include "widgets/tab_chain.h"

#include <QPainter>

#include <algorithm>

namespace corvane::widgets::room_list {

GroupHeader::GroupHeader(const ListContext& context, const QString& key, QWidget* parent)
    : TapSurface(parent), _ctx(context), _key(key) {
    setObjectName(QStringLiteral("room-list-group-") + (key == elsewhereKey() ? QStringLiteral("off") : key));
}

void GroupHeader::showEvent(QShowEvent* event) {
    TapSurface::showEvent(event);
    _makeActions();
}

void GroupHeader::_makeActions() {
    // Made when first shown: a long list shows its headers as they come into sight.
    if (_state) return;
    // The lambdas hold this pointer and a copy of the key instead of the header, so the actions
    // object must outlive the buttons.
    RoomListActions* actions = &_ctx.actions;
    const QString room = _key;
    _state = makeAct(
        QStringLiteral("State…"), [actions, room] { actions->toggleRoomChips(room, false); }, ListStyle::normal, this);
    _state->setObjectName(QStringLiteral("group-state"));
    _call = makeAct(
        QStringLiteral("Call…"), [actions, room] { actions->toggleRoomChips(room, true); }, ListStyle::secondary, this);
    _call->setObjectName(QStringLiteral("group-call"));
    _state->setVisible(_look.room.has_value());
    _call->setVisible(_look.room.has_value());
    _nameForAccessibility();
    _placeActions();
    // Made after the rest of the list: Tab reaches them right after the header.
    chainTabs(tabStops());
}

void GroupHeader::_nameForAccessibility() {
    // A screen reader hears which room a header and its actions are about.
    setAccessibleName(_look.title);
    // A room without an entry reads just "Not set", with no comma, as its age is empty.
    setAccessibleDescription(_look.age.isEmpty() ? _look.words : _look.words + QStringLiteral(", ") + _look.age);
    if (!_state) return;
    _state->setAccessibleName(_state->label() + QLatin1Char(' ') + _look.title);
    _call->setAccessibleName(_call->label() + QLatin1Char(' ') + _look.title);
}

void GroupHeader::setLook(HeaderLook look, bool compact) {
    // Compared before the old values are overwritten; new words or a new count alone do not move
    // the buttons.
    const bool placement = compact != _compact || look.room.has_value() != _look.room.has_value();
    _look = std::move(look);
    _compact = compact;
    _nameForAccessibility();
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
        _mainRight = width() - kHeaderPad - badgeRoom;
        return;
    }
    const int ws = _state->sizeHint().width();
    const int wc = _call->sizeHint().width();
    const int total = ws + wc + 6;
    const int right = width() - kHeaderPad;
    if (!_compact) {
        const int y = (kHeight - 32) / 2;
        // With width 400 and buttons 70 and 60 wide, Call starts at 332, State at 256, and
        // _mainRight is 392 - 136 - 8 - 40 = 208.
        _call->setGeometry(right - wc, y, wc, 32);
        _state->setGeometry(right - wc - 6 - ws, y, ws, 32);
        _mainRight = right - total - kHeaderGap - badgeRoom;
        return;
    }
    // The buttons shrink to fit but never grow: at width 160 the same pair is scaled by 104 / 136,
    // to 53 and 45 pixels. The inner max keeps the scale above zero.
    const double scale = std::min(1.0, double(std::max(1, width() - 2 * kHeaderPad - badgeRoom)) / total);
    const int y = kHeaderPad + kHeaderMainLine + 6;
    const int sc = int(wc * scale);
    const int ss = int(ws * scale);
    _call->setGeometry(right - sc, y, sc, 32);
    _state->setGeometry(right - sc - 6 - ss, y, ss, 32);
    _mainRight = right - badgeRoom;
}

void GroupHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    HeaderFrame frame;
    frame.size = size();
    frame.mainRight = _mainRight;
    // The badge ends left of State when both share a line, so _makeActions() must have run by
    // then.
    frame.badgeRight = _look.room && !_compact ? _state->geometry().left() - kHeaderGap : width() - kHeaderPad;
    paintGroupHeader(p, _look, _ctx.colors, font(), frame);
    _paintFocus(p);
}

void GroupHeader::_tapped() { _ctx.actions.tapGroup(_key, _look.room); }

}  // namespace corvane::widgets::room_list
