/*
 * Builds the widgets the floor plan's panes and toolbar share, so that sizes, fonts and button
 * styles agree. PaneKit's methods stack up: text makes the labels for titles, sections and hints,
 * while chip is the base for choiceChip, which in turn is the base for stateChip. The default chip
 * width follows from the kit's pane width and is fixed when the chip is made, so a resized pane
 * needs new chips. Most pieces are created without a parent and belong to whatever layout they are
 * added to.
 */
#include "widgets/floor/plan/floor_pane_parts.h"

#include "ui/flow_layout.h"
#include "ui/two_line_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

namespace {

// A small stopwatch drawn in the chip's label colour.
class TimerGlyph final : public QWidget {
public:
    TimerGlyph(QColor colour, QWidget* parent) : QWidget(parent), _colour(std::move(colour)) {
        setFixedSize(15, 15);
        // The glyph lies on top of a button, so mouse events have to pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(_colour, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QRectF dial(2, 3.2, 11, 11);
        p.drawEllipse(dial);
        p.drawLine(QPointF(6, 1), QPointF(9, 1));
        p.drawLine(QPointF(7.5, 1), QPointF(7.5, 3.2));
        // The dial's centre is (7.5, 8.7): this hand runs up to y 6.2 and the next one right to x
        // 9.7, both inside the circle.
        p.drawLine(dial.center(), QPointF(dial.center().x(), dial.top() + 3));
        p.drawLine(dial.center(), QPointF(dial.center().x() + 2.2, dial.center().y()));
    }

private:
    QColor _colour;
};

}  // namespace

double paneInnerWidth(double paneWidth) { return std::max(0.0, paneWidth - 30); }

double chipWidth(double paneWidth) {
    const double w = paneInnerWidth(paneWidth);
    // A step of 128 is a 120 px chip plus its 8 px gap; adding 8 to the width makes up for the
    // last chip having no gap. A pane of 264 has 234 inside, which fits one step, so the minimum
    // of two applies and chips are 113 wide. A pane of 560 has 530 inside and gets four chips of
    // 126.5.
    const int n = std::max(2, int(std::floor((w + 8) / 128)));
    return (w - 8.0 * (n - 1)) / n;
}

// Returns a function that picks the style out of a given set of theme buttons, not the colours
// themselves, so no theme is needed at this point.
CorvStyleFor paneStyleFor(PaneStyle style) {
    switch (style) {
        case PaneStyle::normal: return [](const ui::AppButtons& b) { return b.neutral; };
        case PaneStyle::selected: return [](const ui::AppButtons& b) { return b.go; };
        case PaneStyle::secondary: return [](const ui::AppButtons& b) { return b.reply; };
        case PaneStyle::send: return [](const ui::AppButtons& b) { return b.send; };
        case PaneStyle::destructive: return [](const ui::AppButtons& b) { return b.clear; };
    }
    // Reached only by a value outside the enumerators, which then looks like a normal button.
    return [](const ui::AppButtons& b) { return b.neutral; };
}

QLabel* PaneKit::text(const QString& text, ui::TextStyle style, int weight, const QColor& colour, bool tabular) const {
    auto* label = new QLabel(text);
    ui::setTextStyle(label, style, QFont::Weight(weight));
    // The interface fonts draw figures of equal width already: a clock does not jitter.
    Q_UNUSED(tabular);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    // Names and labels come from data, so characters such as < must show as typed and not be read
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* PaneKit::title(const QString& title, const QString& subtitle, std::function<void()> onClose) const {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("floor-pane-title"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel* heading = text(title, ui::TextStyle::message, 800, colors.ink);
    heading->setObjectName(QStringLiteral("floor-pane-title-text"));
    // Two lines at most: the rest is cut off.
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 2);
    QLabel* sub = text(subtitle, ui::TextStyle::meta, 400, colors.mutedText);
    sub->setObjectName(QStringLiteral("floor-pane-subtitle"));
    row->addLayout(new ui::TwoLineRow(heading, sub), 1);
    // Without a callback there is no close button, and the heading has the whole row.
    if (onClose) {
        auto* close = new CorvButton(QStringLiteral("×"), paneStyleFor(PaneStyle::normal), box);
        close->setObjectName(QStringLiteral("floor-pane-close"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setFixedSize(44, 36);
        close->setMinHeight(36);
        close->setFontSize(18);
        close->setOnPressed(std::move(onClose));
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return box;
}

QWidget* PaneKit::section(const QString& heading, QWidget* content) const {
    auto* box = new QWidget;
    // The heading is part of the object name, so changing or translating a heading also changes
    // the name a lookup or style rule would need.
    box->setObjectName(QStringLiteral("floor-pane-section-") + heading);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);
    QLabel* head = text(heading, ui::TextStyle::small, 700, colors.mutedText);
    QFont font = head->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    head->setFont(font);
    column->addWidget(head);
    if (content) column->addWidget(content);
    return box;
}

QLabel* PaneKit::hint(const QString& line) const {
    QLabel* label = text(line, ui::TextStyle::small, 400, colors.mutedText);
    label->setObjectName(QStringLiteral("floor-pane-hint"));
    label->setContentsMargins(0, 12, 0, 0);
    return label;
}

CorvButton* PaneKit::chip(const QString& label, bool selected, std::function<void()> onTap,
                          std::optional<PaneStyle> style, std::optional<double> width) const {
    // An explicit style wins over the selected flag, so a chip given one looks the same whether or
    // not it is selected.
    const PaneStyle look = style ? *style : (selected ? PaneStyle::selected : PaneStyle::normal);
    auto* button = new CorvButton(label, paneStyleFor(look));
    button->setProperty("paneStyle", int(look));
    button->setFontSize(13);
    button->setMinFontSize(12);
    button->setFontWeight(QFont::DemiBold);
    button->setMinHeight(40);
    button->setWrapWords(true);
    button->setAutoSize(true);
    // Rounding down keeps a full row within the pane: four chips of 126.5 become 126, and with
    // three gaps they take 528 of the 530 px. Rounding up would take 532 and push the last chip to
    // the next row.
    button->setFixedWidth(int(std::floor(width ? *width : chipWidth(paneWidth))));
    button->setFixedHeight(40);
    if (onTap)
        button->setOnPressed(std::move(onTap));
    else
        button->setEnabled(false);
    return button;
}

CorvButton* PaneKit::choiceChip(const QString& label, bool selected, std::function<void()> onTap,
                                std::optional<PaneStyle> style, std::optional<double> width) const {
    CorvButton* button = chip(label, selected, std::move(onTap), style, width);
    // Set apart from the style, so the choice is still recorded on the button when an explicit
    // style hides it.
    button->setSelected(selected);
    return button;
}

CorvButton* PaneKit::stateChip(const models::RoomStateButton& state, bool selected, std::function<void()> onTap) const {
    CorvButton* button = choiceChip(state.label(), selected, std::move(onTap));
    if (!state.countdown()) return button;
    // The face shows the label and a timer icon, centred together.
    const ui::CorvButtonStyle look = button->buttonStyle();
    auto* face = new QWidget;
    // Presses on the face must reach the button underneath, or the chip's middle would not
    // respond.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch(1);
    QLabel* label = text(state.label(), ui::TextStyle::meta, 700, look.label);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("floor-state-chip-label"));
    // What is left for the label once the button's margins on both sides and 20 px are taken off:
    // 15 for the glyph and 5 for the spacing before it. The grid width is right here because
    // choiceChip was called without a width of its own.
    const int room = int(chipWidth(paneWidth)) - 2 * int(CorvButton::kContentMargin) - 20;
    // The full label is cut to fit with an ellipsis; the floor of 10 keeps the width positive in a
    // very narrow pane.
    label->setText(label->fontMetrics().elidedText(state.label(), Qt::ElideRight, std::max(room, 10)));
    row->addWidget(label);
    auto* glyph = new TimerGlyph(look.label, face);
    glyph->setObjectName(QStringLiteral("floor-state-chip-timer"));
    row->addWidget(glyph);
    row->addStretch(1);
    button->setChild(face);
    return button;
}

QWidget* PaneKit::wrap(const QList<QWidget*>& items) const {
    auto* box = new QWidget;
    // These gaps must match the 8 px that chipWidth counts with, or the last chip of a row would
    // wrap.
    auto* flow = new ui::FlowLayout(box, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : items) flow->addWidget(item);
    return box;
}

QWidget* PaneKit::column(const QList<QWidget*>& items, int gap) const {
    auto* box = new QWidget;
    layOutColumn(box, items, gap);
    return box;
}

void layOutColumn(QWidget* box, const QList<QWidget*>& items, int gap) {
    // The box must not have a layout yet, as Qt does not replace an existing one. Adding the items
    // makes them children of the box.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    for (QWidget* item : items) column->addWidget(item);
}

CorvButton* floorBarButton(const QString& label, int width, double font, PaneStyle style, const QString& key) {
    auto* button = new CorvButton(label, paneStyleFor(style));
    button->setObjectName(key);
    button->setProperty("paneStyle", int(style));
    button->setFontSize(font);
    button->setMinFontSize(12);
    button->setFontWeight(QFont::DemiBold);
    button->setMinHeight(40);
    // Width and height are both fixed, so a caller wanting another height has to change it
    // afterwards.
    button->setFixedSize(width, 40);
    return button;
}

}  // namespace corvane::widgets::floor
