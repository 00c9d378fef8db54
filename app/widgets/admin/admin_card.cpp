/*
 * Builds the shared parts of the administration screens. A header row is made first and handed to
 * the page builder, which finds the title in it by object name and gives that text to the scroll
 * area as its accessible name. Labels and cards ask for the theme while painting, so a new theme
 * shows at their next repaint. Cards draw their own background and keep their rows in an inner
 * layout.
 */
#include "widgets/admin/admin_card.h"

#include "ui/focus_guard.h"
#include "ui/navigator.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane::widgets {

// The returned row takes over the given buttons along with the heading, so deleting the row
// deletes them too.
QWidget* adminHeader(const QString& title, ui::TextStyle style, QFont::Weight weight, const QList<QWidget*>& buttons,
                     QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* heading = adminLabel(title, style, weight, row);
    heading->setObjectName(QStringLiteral("screenTitle"));
    // A narrow window wraps the title rather than cutting it.
    heading->setWordWrap(true);
    heading->setMinimumWidth(0);
    layout->addWidget(heading, 1);
    for (QWidget* button : buttons) {
        button->setParent(row);
        layout->addWidget(button);
    }
    return row;
}

// `screen` must not have a layout yet, since the column installs itself as its layout and makes
// `header` a child of `screen`. Rows belong in `list`, inside the scrolled body.
AdminPage adminPage(QWidget* screen, QWidget* header) {
    AdminPage page;
    page.column = new QVBoxLayout(screen);
    page.column->setContentsMargins(20, 16, 20, 16);
    page.column->setSpacing(12);
    page.column->addWidget(header);
    page.scroll = new QScrollArea(screen);
    page.scroll->setWidgetResizable(true);
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.scroll->viewport()->setAutoFillBackground(false);
    page.body = new QWidget(page.scroll);
    page.list = new QVBoxLayout(page.body);
    page.list->setContentsMargins(0, 0, 4, 0);
    page.list->setSpacing(12);
    // The body already has its layout here, as QScrollArea asks, and switching off its background
    // fill has to come later, because setWidget switches the fill on.
    page.scroll->setWidget(page.body);
    // The list is a Tab stop (arrow keys scroll it): a screen reader names it as the title does.
    if (const auto* title = header->findChild<QLabel*>(QStringLiteral("screenTitle")))
        page.scroll->setAccessibleName(title->text());
    // The scroll area fills its content by default; the screen background shows through instead.
    page.body->setAutoFillBackground(false);
    page.column->addWidget(page.scroll, 1);
    return page;
}

void paintCardDecoration(QPainter& painter, const QRectF& box, const ui::AppTheme& theme, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide reaches 0.5 to either side of the path, so the path runs half a pixel inside
    // the box: for a box from 0 to 100 it lies at 0.5 and 99.5, and the border stays within the
    // box.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0, theme.card().top);
    gradient.setColorAt(1, theme.card().bottom);
    QPainterPath path;
    path.addRoundedRect(inner, radius, radius);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(theme.card().border, 1));
    painter.drawPath(path);
    painter.restore();
}

CorvButton* backButton(QWidget* screen, int width) {
    auto* back = new CorvButton(
        QStringLiteral("Back"), [](const ui::AppButtons& b) { return b.neutral; }, screen);
    back->setObjectName(QStringLiteral("back"));
    ui::FocusGuard::setActing(back);
    back->setFixedWidth(width);
    back->setFixedHeight(44);
    // The handler holds the screen weakly, so a press does nothing once the screen is gone, nor
    // does it when no navigator is found.
    QPointer<QWidget> weak(screen);
    back->setOnPressed([weak] {
        if (!weak) return;
        if (auto* navigator = ui::Navigator::of(weak)) navigator->pop();
    });
    return back;
}

QColor primaryText(const ui::AppTheme& theme) { return theme.surfaces().text; }
QColor secondaryText(const ui::AppTheme& theme) { return theme.surfaces().textSecondary; }
QColor mutedText(const ui::AppTheme& theme) { return theme.surfaces().textMuted; }

ThemedLabel::ThemedLabel(const QString& text, TextColourFor colour, QWidget* parent)
    : QLabel(text, parent), _colour(std::move(colour)) {}

void ThemedLabel::setColourFor(TextColourFor colour) {
    _colour = std::move(colour);
    update();
}

// Sets the colour before the base class draws, so it already shows in this pass. An empty pick
// leaves the palette alone.
void ThemedLabel::paintEvent(QPaintEvent* event) {
    if (_colour) {
        const QColor wanted = _colour(ui::AppThemeLookup::of(this));
        // A palette change asks for another repaint, so it is made only on a real difference;
        // otherwise painting could keep itself going.
        if (palette().color(QPalette::WindowText) != wanted) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, wanted);
            p.setColor(QPalette::Text, wanted);
            setPalette(p);
        }
    }
    QLabel::paintEvent(event);
}

ThemedLabel* adminLabel(const QString& text, ui::TextStyle style, QFont::Weight weight, QWidget* parent, bool wrap,
                        TextColourFor colour) {
    auto* label = new ThemedLabel(text, std::move(colour), parent);
    ui::setTextStyle(label, style, weight);
    label->setWordWrap(wrap);
    return label;
}

QFont monoFont(ui::TextStyle style) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return ui::textFont(style, font, font.weight());
}

AdminCard::AdminCard(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    _title = adminLabel(title, ui::TextStyle::title, QFont::Bold, this);
    _title->setObjectName(QStringLiteral("cardTitle"));
    column->addWidget(_title);
    // Has no parent until addLayout places it under the title; widgets added through content()
    // then become children of the card.
    _content = new QVBoxLayout;
    _content->setSpacing(4);
    column->addLayout(_content);
}

void AdminCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCardDecoration(painter, QRectF(rect()), ui::AppThemeLookup::of(this), 12);
}

InfoRow::InfoRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _label = adminLabel(label, ui::TextStyle::small, QFont::Normal, this, false, mutedText);
    _label->setFixedWidth(150);
    _value = new ThemedLabel(value, primaryText, this);
    _value->setFont(monoFont(ui::TextStyle::small));
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _value->setWordWrap(true);
    row->addWidget(_label, 0, Qt::AlignTop);
    row->addWidget(_value, 1);
}

void InfoRow::set(const QString& label, const QString& value) {
    // Equal text is left alone, so refreshing a row with the same values does not disturb what the
    // user has selected in it.
    if (_label->text() != label) _label->setText(label);
    if (_value->text() != value) _value->setText(value);
}

}  // namespace corvane::widgets
