/*
 * Turns a person's data into a RowLook and paints a row from it. personRowLook decides words,
 * colours and captions in a fixed order in which later steps override earlier ones: the state's
 * tint, then overdue, then stale. paintPersonRow takes no data beyond the look, the colours, the
 * font and the frame, and draws box, token, name, words and clock from left to right. What a row
 * says is therefore changed in the first half, and where it says it in the second.
 */
#include "widgets/room_list/person_row_look.h"

#include "models/people/presence_map.h"
#include "models/people/staff_day.h"
#include "ui/theme/text_styles.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/token_palette.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace corvane::widgets::room_list {

namespace {

constexpr int kTokenLeft = 10;
constexpr int kToken = 30;
constexpr double kRowCorner = 8;
constexpr double kStaleOpacity = 0.45;

// The pill and colour of the state words for the button `stateId` names.
void tintWords(RowLook& r, const QList<models::RoomStateButton>& buttons, const QString& stateId,
               const ListColors& colors) {
    // The first button with a matching id wins. When none matches, the look is left as it came: no
    // pill, and the muted colour the caller set.
    for (const models::RoomStateButton& b : buttons)
        if (b.id() == stateId) {
            r.pill = true;
            r.wordsColour = colors.tones.toneAt(b.tone());
            return;
        }
}

}  // namespace

RowLook personRowLook(const models::Presence& person, const QList<models::RoomStateButton>& buttons,
                      const QString& noun, const LookFacts& facts) {
    const FloorViewInputs& in = facts.in;
    const ListColors& colors = facts.colors;
    const models::Timestamp clock = facts.clock;
    const QString k = person.key();
    RowLook r;
    r.person = person;
    r.selected = facts.state.personSelected(k);
    r.overdue = facts.overdue.contains(k);
    r.incoming = person.isStaff() && in.incomingStaff.contains(person.name());
    r.located = facts.state.locatedKey == k;
    // Overdue replaces the plan's staff or patient colour on the token as well as on the box.
    r.token = r.overdue
                  ? colors.emergency
                  : tokenColourAt(colors.palette, person.isStaff() ? in.plan.staffColor() : in.plan.patientColor());
    r.wordsColour = colors.muted;
    if (person.isStaff()) {
        // A staff member's state is stored in the same map as the rooms' states, under the
        // person's name. Without an entry the words stay empty and paintRowWords draws nothing.
        const auto entry = in.roomStates.constFind(person.name());
        if (entry != in.roomStates.constEnd()) {
            r.words = entry->labelIn(buttons);
            tintWords(r, buttons, entry->stateId(), colors);
        }
        r.monogram = models::staffMonogram(person.name());
    } else {
        r.words = person.stateWords();
        // The words come from the person even without a state id; only the pill and its colour
        // need a button that matches.
        if (person.state()) tintWords(r, in.patientButtons, *person.state(), colors);
        r.monogram = QStringLiteral("#") + QString::number(person.n());
    }
    // Comes after the tint so that it wins: the row's box is now in the emergency colour, and the
    // words give up their pill and tone for the text colour that goes with it.
    if (r.overdue) {
        r.wordsColour = colors.emergencyText;
        r.pill = false;
    }
    // Comes last, so "Last seen" replaces the state words even in an overdue row. The overdue flag
    // itself is kept, and with it the box and token colours.
    r.stale = models::staffPlaceStale(person, clock);
    if (r.stale) {
        r.words = QStringLiteral("Last seen ") + models::seenAgo(person, clock);
        r.wordsColour = colors.muted;
        r.pill = false;
    }
    // With staff days at hand the name is set in normal weight with the day caption under it.
    // Patients, and staff without that data, take the general label in bold and no caption.
    if (person.isStaff() && in.staffDays) {
        r.name = person.name();
        r.nameBold = false;
        r.nameColour = colors.ink;
        r.caption = models::staffDayCaption(*in.staffDays, person.name(), clock,
                                            [](models::Timestamp at) { return clockTime(at); });
        r.captionColour = in.staffDays->lunchOver(person.name(), clock) ? colors.emergency : colors.muted;
    } else {
        r.name = models::personLabel(person, noun);
        r.nameColour = r.overdue ? colors.emergencyText : colors.ink;
    }
    r.today = person.isStaff() && in.staffDays.has_value();
    r.checkout = person.isPatient();
    return r;
}

QFont rowClockFont(const QFont& base) {
    // PersonRow measures the clock with this same font, so a change here changes the reserved
    // width along with the painting.
    QFont f = ui::textFont(ui::TextStyle::body, base, QFont::Bold);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return f;
}

namespace {

// The box and its border: the located, incoming or selected colour, 2 px.
void paintRowBox(QPainter& p, const RowLook& look, const ListColors& c, QSize size) {
    QColor borderColour = c.border;
    double border = 1;
    // One border can show one reason, so the order is a ranking: located before incoming before
    // selected. A selected person who is also located gets the emergency colour.
    if (look.located) {
        borderColour = c.emergency;
        border = 2;
    } else if (look.incoming) {
        borderColour = c.incoming;
        border = 2;
    } else if (look.selected) {
        borderColour = c.selection;
        border = 2;
    }
    // A pen is centred on its path, so the box is drawn in by half the border. At 2 px a 300 by 52
    // row gives a box of 298 by 50 at (1, 1), and the stroke isn't cut off at the edge.
    const QRectF box = QRectF(QRect(QPoint(0, 0), size)).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(borderColour, border));
    p.setBrush(look.overdue ? c.emergency : c.row);
    p.drawRoundedRect(box, kRowCorner, kRowCorner);
}

void paintRowToken(QPainter& p, const RowLook& look, const ListColors& c, const QFont& base) {
    const QRectF token(kTokenLeft, kRowPad + (kRowMainLine - kToken) / 2.0, kToken, kToken);
    // The lower opacity is meant for the token alone; restore brings the painter back before the
    // name and words are drawn.
    p.save();
    if (look.stale) p.setOpacity(kStaleOpacity);
    p.setPen(QPen(c.cardFace, 2));
    p.setBrush(look.token);
    p.drawEllipse(token.adjusted(1, 1, -1, -1));
    p.setPen(c.cardFace);
    // Two characters such as "#7" fit the small style; "#12" has three and takes the badge style.
    p.setFont(ui::textFont(look.monogram.size() > 2 ? ui::TextStyle::badge : ui::TextStyle::small, base, QFont::Bold));
    p.drawText(token, Qt::AlignCenter, look.monogram);
    p.restore();
}

// The name, and under it the staff-day caption when there is one.
void paintRowName(QPainter& p, const RowLook& look, const QFont& base, const QRect& nameBox) {
    const QFont nameFont = ui::textFont(ui::TextStyle::body, base, look.nameBold ? QFont::Bold : QFont::Normal);
    p.setFont(nameFont);
    p.setPen(look.nameColour);
    if (look.caption.isEmpty()) {
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(nameFont).elidedText(look.name, Qt::ElideRight, nameBox.width()));
        return;
    }
    // The main line of 36 splits into two halves of 18: the name sits at the bottom of y 8 to 25
    // and the caption at the top of y 26 to 43, so the two texts meet in the middle.
    const QRect top(nameBox.left(), nameBox.top(), nameBox.width(), nameBox.height() / 2);
    const QRect under(nameBox.left(), top.bottom() + 1, nameBox.width(), nameBox.height() / 2);
    p.drawText(top, Qt::AlignBottom | Qt::AlignLeft,
               QFontMetrics(nameFont).elidedText(look.name, Qt::ElideRight, top.width()));
    const QFont captionFont = ui::textFont(ui::TextStyle::caption, base, QFont::Normal);
    p.setFont(captionFont);
    p.setPen(look.captionColour);
    p.drawText(under, Qt::AlignTop | Qt::AlignLeft,
               QFontMetrics(captionFont).elidedText(look.caption, Qt::ElideRight, under.width()));
}

// The state words, in a pill of the card face when they name a state button.
void paintRowWords(QPainter& p, const RowLook& look, const ListColors& c, const QFont& base, const QRect& stateBox) {
    if (look.words.isEmpty()) return;
    const QFont wordsFont = ui::textFont(ui::TextStyle::meta, base, QFont::DemiBold);
    const QFontMetrics fm(wordsFont);
    p.setFont(wordsFont);
    if (look.pill) {
        // The text is cut before the pill is sized, leaving 8 px on either side. A text 60 px wide
        // gives a pill of 76 by 22, so the pill hugs the words and doesn't fill the whole box.
        const QString text = fm.elidedText(look.words, Qt::ElideRight, stateBox.width() - 16);
        const QRectF pill(stateBox.left(), stateBox.center().y() - 11, fm.horizontalAdvance(text) + 16, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardFace);
        p.drawRoundedRect(pill, 6, 6);
        p.setPen(look.wordsColour);
        p.drawText(pill, Qt::AlignCenter, text);
    } else {
        p.setPen(look.wordsColour);
        p.drawText(stateBox, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(look.words, Qt::ElideRight, stateBox.width()));
    }
}

}  // namespace

void paintPersonRow(QPainter& p, const RowLook& look, const ListColors& c, const QFont& base, const RowFrame& frame) {
    p.setRenderHint(QPainter::Antialiasing);
    paintRowBox(p, look, c, frame.size);
    paintRowToken(p, look, c, base);
    // Name, state and clock: four parts name, four parts state, the clock fixed.
    const QRect clock = frame.clock;
    const int left = kTokenLeft + kToken + 10;
    // With the clock starting at 276, left is 50 and flex is 218: the name takes 50 to 155, the
    // words 163 to 268, and 8 px remain before the clock. The lower bound stops flex from going
    // negative when the clock reaches into the name's place.
    const int flex = std::max(0, clock.left() - 8 - left);
    paintRowName(p, look, base, QRect(left, kRowPad, flex / 2 - 4, kRowMainLine));
    paintRowWords(p, look, c, base, QRect(left + flex / 2 + 4, kRowPad, flex / 2 - 4, kRowMainLine));
    p.setFont(rowClockFont(base));
    p.setPen(look.overdue ? c.emergencyText : c.clock);
    p.drawText(clock, Qt::AlignVCenter | Qt::AlignRight, frame.clockText);
}

}  // namespace corvane::widgets::room_list
