/*
 * Works in two steps: groupHeaderLook() reduces the facts to colours and texts, and
 * paintGroupHeader() draws them without going back to the facts. Painting runs left to right with
 * x as a cursor, from arrow to title to paintHeaderState(), where the state starts after the width
 * the title really used. The head count is placed from the right edge instead, and the caller's
 * mainRight must leave room for it.
 */
#include "widgets/room_list/group_header_look.h"

#include "ui/theme/text_styles.h"
#include "widgets/floor/floor_clocks.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace corvane::widgets::room_list {

namespace {

// The header tint of the room the incoming page names.
constexpr double kIncomingTintOpacity = 0.18;

}  // namespace

HeaderLook groupHeaderLook(const QString& key, const QString& title, const std::optional<QString>& room, int count,
                           const QList<models::RoomStateButton>& buttons, const LookFacts& facts) {
    const ListColors& colors = facts.colors;
    HeaderLook look;
    look.title = title;
    look.room = room;
    // Only collapsed groups are stored, so a key not seen before starts expanded.
    look.expanded = !facts.state.collapsed.contains(key);
    look.count = count;
    // The last group keeps the defaults: no words or age, and an invalid background, which paints
    // no tint.
    if (!room) return look;
    const auto entry = facts.in.roomStates.constFind(*room);
    const bool hasEntry = entry != facts.in.roomStates.constEnd();
    const std::optional<int> tone = hasEntry ? entry->toneIn(buttons) : std::nullopt;
    // Three cases: no entry gives a faint bar and "Not set"; an entry with no tone among the
    // buttons gives a faint bar with its own label; an entry with a tone gets that colour and a
    // pill.
    look.bar = tone ? colors.tones.toneAt(*tone) : colors.faint;
    look.words = hasEntry ? entry->labelIn(buttons) : QStringLiteral("Not set");
    look.wordsColour = look.bar;
    look.pill = hasEntry && tone.has_value();
    if (hasEntry) look.age = relativeAge(entry->at(), facts.clock);
    // The incoming page wins over the selection when both name the same room.
    if (facts.in.incomingRoom == *room) {
        look.background = colors.incomingTint;
        look.background.setAlphaF(float(kIncomingTintOpacity));
    } else if (facts.state.roomSelected(*room)) {
        look.background = colors.selectedHeader;
    }
    return look;
}

namespace {

// The room's state bar, words (in a pill when they name a state button) and age, from `x`.
void paintHeaderState(QPainter& p, const HeaderLook& look, const ListColors& c, const QFont& base, int x,
                      int mainRight) {
    const int top = kHeaderPad;
    p.fillRect(QRectF(x, top + (kHeaderMainLine - 15) / 2.0, 4, 15), look.bar);
    x += 10;
    const QFont wordsFont = ui::textFont(ui::TextStyle::meta, base, QFont::DemiBold);
    const QFontMetrics wm(wordsFont);
    // Sixty pixels are held back for the age and 16 for the pill's padding. With mainRight 300 and
    // x 150 the words area is 90, so the words are cut at 74 and the pill is at most 90 wide.
    const int wordsRoom = std::max(0, mainRight - x - 60);
    const QString words = wm.elidedText(look.words, Qt::ElideRight, std::max(0, wordsRoom - 16));
    p.setFont(wordsFont);
    if (look.pill) {
        const QRectF pill(x, top + kHeaderMainLine / 2.0 - 11, wm.horizontalAdvance(words) + 16, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardFace);
        p.drawRoundedRect(pill, 6, 6);
        p.setPen(look.wordsColour);
        p.drawText(pill, Qt::AlignCenter, words);
        x = int(pill.right()) + 8;
    } else {
        p.setPen(look.wordsColour);
        p.drawText(QRect(x, top, wordsRoom, kHeaderMainLine), Qt::AlignVCenter | Qt::AlignLeft, words);
        x += wm.horizontalAdvance(words) + 8;
    }
    if (!look.age.isEmpty()) {
        p.setFont(ui::textFont(ui::TextStyle::small, base, QFont::Normal));
        p.setPen(c.muted);
        // The age gets what is left; drawText() clips it to the rectangle.
        p.drawText(QRect(x, top, std::max(0, mainRight - x), kHeaderMainLine), Qt::AlignVCenter | Qt::AlignLeft,
                   look.age);
    }
}

}  // namespace

void paintGroupHeader(QPainter& p, const HeaderLook& look, const ListColors& c, const QFont& base,
                      const HeaderFrame& frame) {
    const int width = frame.size.width();
    const int height = frame.size.height();
    const int mainRight = frame.mainRight;
    p.setRenderHint(QPainter::Antialiasing);
    if (look.background.isValid()) p.fillRect(QRect(QPoint(0, 0), frame.size), look.background);
    p.fillRect(QRect(0, height - 1, width, 1), c.border);

    const int top = kHeaderPad;
    int x = 12;
    p.setPen(c.muted);
    p.setFont(ui::textFont(ui::TextStyle::body, base, QFont::Normal));
    p.drawText(QRect(x, top, 16, kHeaderMainLine), Qt::AlignCenter,
               look.expanded ? QStringLiteral("▾") : QStringLiteral("▸"));
    x += 22;
    const QFont titleFont = ui::textFont(ui::TextStyle::lead, base, QFont::Bold);
    const QFontMetrics tm(titleFont);
    // The title gets half the line but at least 40 pixels: from x 34, mainRight 208 allows 87,
    // while mainRight 90 would give 28 and is raised to 40.
    const int titleRoom = std::max(40, (mainRight - x) / 2);
    const QString title = tm.elidedText(look.title, Qt::ElideRight, titleRoom);
    p.setFont(titleFont);
    p.setPen(c.ink);
    p.drawText(QRect(x, top, titleRoom, kHeaderMainLine), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += tm.horizontalAdvance(title) + 12;
    if (look.room) paintHeaderState(p, look, c, base, x, mainRight);
    // The head count.
    const QString figure = QString::number(look.count);
    const QFont badgeFont = ui::textFont(ui::TextStyle::small, base, QFont::Bold);
    // The right edge is fixed, so a wide figure grows the badge leftwards: 20 pixels of text give
    // 32, while 8 pixels stay at the minimum of 24, a full circle.
    const int badgeWidth = std::max(kBadge, QFontMetrics(badgeFont).horizontalAdvance(figure) + 12);
    const QRectF badge(frame.badgeRight - badgeWidth, top + (kHeaderMainLine - kBadge) / 2.0, badgeWidth, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(c.cardInk);
    p.drawRoundedRect(badge, kBadge / 2.0, kBadge / 2.0);
    p.setFont(badgeFont);
    p.setPen(look.count > 0 ? c.cardFace : c.faint);
    p.drawText(badge, Qt::AlignCenter, figure);
}

}  // namespace corvane::widgets::room_list
