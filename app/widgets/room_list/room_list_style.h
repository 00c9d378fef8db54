#pragma once

// The room list's colours by role, its button styles, and the small controls
// every part of it uses: a chip, a row action, a titled wrap of chips and the
// small-capitals titles.

#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QLabel;

namespace corvane::widgets::room_list {

struct ListColors {
    QColor panel;
    QColor border;
    QColor row;
    QColor ink;
    QColor muted;
    QColor faint;
    QColor incomingTint;
    QColor selectedHeader;
    QColor incoming;
    QColor selection;
    QColor attention;
    QColor clock;
    QColor dialog;
    QColor warning;
    QColor cardFace;
    QColor cardInk;
    QColor emergency;      // the emergency style's face
    QColor emergencyText;  // and its label
    ui::AppRoomState tones;
    QList<QColor> palette;  // the floor palette

    static ListColors of(const ui::AppTheme& theme);
};

enum class ListStyle { normal, selected, send, destructive, emergency, secondary };
CorvStyleFor styleOf(ListStyle style);

// A chip: 120 to 260 px wide, 40 px high; selected chips take the selected
// style, others `style`; without an action it is disabled.
CorvButton* makeChip(const QString& label, bool selected, std::function<void()> action,
                     ListStyle style = ListStyle::normal, QWidget* parent = nullptr);
// A chip of a choice: a screen reader hears whether it is the chosen one.
CorvButton* makeChoiceChip(const QString& label, bool selected, std::function<void()> action,
                           ListStyle style = ListStyle::normal, QWidget* parent = nullptr);
// A row action: 32 px high with a small label.
CorvButton* makeAct(const QString& label, std::function<void()> action, ListStyle style = ListStyle::normal,
                    QWidget* parent = nullptr);
// A title in small bold capitals of muted text above a wrap of chips 6 px apart,
// indented 52 px.
QWidget* makeChips(const QString& title, const QList<QWidget*>& chips, const ListColors& colors,
                   QWidget* parent = nullptr);
// Small bold capitals in `colour`.
QLabel* smallCapsLabel(const QString& text, const QColor& colour, QWidget* parent = nullptr);
// A label in `colour` in a text style, at `weight`.
QLabel* textLabel(const QString& text, const QColor& colour, ui::TextStyle style, QFont::Weight weight = QFont::Normal,
                  QWidget* parent = nullptr);
// What a patient is called under the theme `w` shows, one and many.
QString listNoun(QWidget* w);
QString listNounPlural(QWidget* w);

}  // namespace corvane::widgets::room_list
