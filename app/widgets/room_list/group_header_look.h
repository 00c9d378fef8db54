#pragma once

// A group header's look: what it shows, worked out from the data alone, and
// its painting from that look and a size; used by GroupHeader and testable by
// painting into an image.

#include "models/rooms/room_state.h"
#include "widgets/room_list/look_facts.h"
#include "widgets/room_list/room_list_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace corvane::widgets::room_list {

struct HeaderLook {
    QString title;
    std::optional<QString> room;  // none: the last group
    bool expanded = true;
    QColor bar;
    QString words;
    QColor wordsColour;
    bool pill = false;
    QString age;
    int count = 0;
    // The tint behind the header; invalid for none.
    QColor background;
};

// The header's main line: its top, height, and the gap before the actions.
inline constexpr int kHeaderPad = 8;
inline constexpr int kHeaderMainLine = 32;
inline constexpr int kHeaderGap = 8;
inline constexpr int kBadge = 24;

// The header of the group `key` titled `title`, of `room` (none: the last
// group) with `count` people; `buttons` are the room's state buttons.
HeaderLook groupHeaderLook(const QString& key, const QString& title, const std::optional<QString>& room, int count,
                           const QList<models::RoomStateButton>& buttons, const LookFacts& facts);

// Where the painting ends on the right: the main line's words and the head count.
struct HeaderFrame {
    QSize size;
    int mainRight = 0;
    int badgeRight = 0;
};
// Paints the header in `base`'s family.
void paintGroupHeader(QPainter& p, const HeaderLook& look, const ListColors& c, const QFont& base,
                      const HeaderFrame& frame);

}  // namespace corvane::widgets::room_list
