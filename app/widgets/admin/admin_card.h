#pragma once

// The pieces the administration and diagnostics screens share: a header row
// with the title and its buttons, a card with the theme's border and gradient,
// and a label-and-value row.

#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// A title (text style, weight) at the left and the given buttons at the right.
QWidget* adminHeader(const QString& title, ui::TextStyle style, QFont::Weight weight, const QList<QWidget*>& buttons,
                     QWidget* parent);

// A screen's frame: its header row on top, then a scrolling list whose body
// shows the screen's background through.
struct AdminPage {
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* list = nullptr;
};
AdminPage adminPage(QWidget* screen, QWidget* header);

// The card look: the theme's card border over a vertical gradient of its card colours.
void paintCardDecoration(QPainter& painter, const QRectF& box, const ui::AppTheme& theme, double radius);

// A neutral "Back" button `width` wide that pops the screen's route without a result.
CorvButton* backButton(QWidget* screen, int width);

// Picks a text colour from the current theme.
using TextColourFor = std::function<QColor(const ui::AppTheme&)>;
QColor primaryText(const ui::AppTheme& theme);
QColor secondaryText(const ui::AppTheme& theme);
QColor mutedText(const ui::AppTheme& theme);

// A label whose colour follows the theme through its pick.
class ThemedLabel final : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QString& text, TextColourFor colour, QWidget* parent = nullptr);
    void setColourFor(TextColourFor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextColourFor _colour;
};

// A label in the given text style and weight, in the theme's colour pick; word-wrapped when asked.
ThemedLabel* adminLabel(const QString& text, ui::TextStyle style, QFont::Weight weight = QFont::Normal,
                        QWidget* parent = nullptr, bool wrap = false, TextColourFor colour = primaryText);

class AdminCard final : public QWidget {
    Q_OBJECT

public:
    AdminCard(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return _content; }
    QLabel* titleLabel() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title;
    QVBoxLayout* _content;
};

// One line of a card: the label in a column 150 wide (muted, 12 px) and the
// value beside it as selectable monospaced text (12 px).
class InfoRow final : public QWidget {
    Q_OBJECT

public:
    InfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    void set(const QString& label, const QString& value);
    QString label() const { return _label->text(); }
    QString value() const { return _value->text(); }

private:
    QLabel* _label;
    QLabel* _value;
};

// A monospaced font in the given text style's size.
QFont monoFont(ui::TextStyle style);

}  // namespace corvane::widgets
