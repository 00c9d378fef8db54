#pragma once

// A person row's look: what it shows, worked out from the data alone, and its
// painting from that look, a size and the clock; used by PersonRow and
// testable by painting into an image.

#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "widgets/room_list/look_facts.h"
#include "widgets/room_list/room_list_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace corvane::widgets::room_list {

// What a row shows, decided at each build.
struct RowLook {
    models::Presence person;
    bool selected = false;
    bool overdue = false;
    bool incoming = false;
    bool located = false;
    bool stale = false;
    bool pill = false;
    QColor token;
    QString monogram;
    QString name;
    QColor nameColour;
    bool nameBold = true;
    QString caption;  // the staff-day caption, under the name
    QColor captionColour;
    QString words;
    QColor wordsColour;
    bool today = false;     // "Today…"
    bool checkout = false;  // "Check out"
};

// The row's main line: its top and height.
inline constexpr int kRowPad = 8;
inline constexpr int kRowMainLine = 36;

// The row of `person`; `buttons` are a staff member's state buttons (patients
// take the host's patient buttons), `noun` what a patient is called.
RowLook personRowLook(const models::Presence& person, const QList<models::RoomStateButton>& buttons,
                      const QString& noun, const LookFacts& facts);

// The running clock's font in `base`'s family.
QFont rowClockFont(const QFont& base);

// Where the clock goes and what it says now.
struct RowFrame {
    QSize size;
    QRect clock;
    QString clockText;
};
// Paints the row in `base`'s family.
void paintPersonRow(QPainter& p, const RowLook& look, const ListColors& c, const QFont& base, const RowFrame& frame);

}  // namespace corvane::widgets::room_list
