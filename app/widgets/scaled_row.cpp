/*
 * Lays out one row of controls at the sizes they had when added, and shrinks them by a common
 * factor once the widget is narrower than their total. addControl records each full size, and
 * _place turns those records into a factor, label sizes and positions; it runs after each added
 * control and on each resize. It works from the records and not from the controls' current sizes,
 * so shrinking and widening again loses nothing. The size hints take their height from the factor
 * that the last _place stored.
 */
#include "widgets/scaled_row.h"

#include "widgets/corv_button.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

ScaledRow::ScaledRow(int spacing, QWidget* parent) : QWidget(parent), _spacing(spacing) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScaledRow::addControl(QWidget* control, CorvButton* button) {
    control->setParent(this);
    Item item;
    item.control = control;
    item.button = button;
    const QSize hint = control->sizeHint();
    const QSize min = control->minimumSize();
    const QSize max = control->maximumSize();
    // Equal limits mean a fixed height, which is taken as it is: neither the hint nor the button's
    // own minimum height may raise it.
    const bool fixedHeight = min.height() == max.height();
    item.size = QSizeF(min.width() == max.width() ? min.width() : std::max(hint.width(), min.width()),
                       fixedHeight ? min.height() : std::max(hint.height(), min.height()));
    if (button) {
        item.fontSize = button->fontSize();
        item.minFontSize = button->minFontSize();
        item.minHeight = button->minHeight();
        if (!fixedHeight) item.size.setHeight(std::max(item.size.height(), item.minHeight));
        // One line, made smaller with the row rather than broken.
        button->setWrapWords(false);
    }
    _items << item;
    control->show();
    _place();
}

void ScaledRow::addButton(CorvButton* button) { addControl(button, button); }

// Only records a marker; the next added control or resize applies it. The first marker splits the
// row, and later ones take no space.
void ScaledRow::addStretch() {
    Item item;
    item.stretch = true;
    _items << item;
}

double ScaledRow::naturalWidth() const {
    double width = 0;
    int controls = 0;
    for (const Item& item : _items) {
        if (item.stretch) continue;
        width += item.size.width();
        ++controls;
    }
    // Gaps lie between controls only: widths 100, 80 and 60 with spacing 8 give 240 + 2 × 8 = 256.
    // The max keeps an empty row at 0.
    return width + std::max(0, controls - 1) * _spacing;
}

double ScaledRow::_naturalHeight() const {
    double height = 0;
    for (const Item& item : _items) height = std::max(height, item.size.height());
    return height;
}

QSize ScaledRow::sizeHint() const {
    return QSize(int(std::ceil(naturalWidth())), int(std::ceil(_naturalHeight() * _scale)));
}

// Any width will do: the controls scale down to it.
QSize ScaledRow::minimumSizeHint() const { return QSize(0, int(std::ceil(_naturalHeight() * _scale))); }

void ScaledRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

double ScaledRow::_keptWidth(const Item& item) {
    // A button's margins around its label stay as they are at any size.
    return item.button ? std::min(item.size.width(), 2 * CorvButton::kContentMargin) : 0.0;
}

// Only the part beyond the kept margins shrinks: 120 wide with 24 kept, at 0.5, gives 24 + 96 ×
// 0.5 = 72.
double ScaledRow::_widthAt(const Item& item, double scale) {
    const double kept = _keptWidth(item);
    return kept + (item.size.width() - kept) * scale;
}

void ScaledRow::_place() {
    const double natural = naturalWidth();
    double kept = 0;
    for (const Item& item : _items)
        if (!item.stretch) kept += _keptWidth(item);
    const double scalable = natural - kept;
    // The kept margins come off both sides first: natural 256, kept 48 and a row of 152 give (152
    // - 48) / 208 = 0.5. The test on scalable avoids a division by zero.
    const double scale = natural > width() && scalable > 0 ? std::clamp((width() - kept) / scalable, 0.0, 1.0) : 1.0;
    const bool changed = !qFuzzyCompare(scale, _scale);
    _scale = scale;
    const double height = _naturalHeight() * scale;
    // Controls before the stretch sit at the left, the rest at the right.
    double left = 0;
    double right = width();
    // Without a stretch this stays at the end, so the first loop below places the whole row and
    // the second has nothing to do.
    int stretchAt = int(_items.size());
    for (int i = 0; i < _items.size(); ++i)
        if (_items.at(i).stretch) {
            stretchAt = i;
            break;
        }
    const auto put = [&](const Item& item, double x) {
        const QSize size(int(std::floor(_widthAt(item, scale))), int(std::lround(item.size.height() * scale)));
        if (item.button) {
            // Whole pixels, rounded down, so a label that fits at full size still fits.
            const double font = scale < 1 ? std::floor(item.fontSize * scale) : item.fontSize;
            item.button->setFontSize(std::max(1.0, font));
            item.button->setMinFontSize(std::max(1.0, std::min(font, item.minFontSize * scale)));
            item.button->setMinHeight(item.minHeight * scale);
        }
        item.control->setFixedSize(size);
        item.control->move(int(std::lround(x)), int(std::lround((height - size.height()) / 2)));
    };
    for (int i = 0; i < stretchAt; ++i) {
        const Item& item = _items.at(i);
        if (!item.control) continue;
        put(item, left);
        // The running position keeps its fraction and is rounded only in put, so rounding errors
        // do not add up along the row.
        left += _widthAt(item, scale) + _spacing * scale;
    }
    // Walks back from the last control, which ends at the right edge, so the controls keep the
    // order they were added in.
    for (int i = int(_items.size()) - 1; i > stretchAt; --i) {
        const Item& item = _items.at(i);
        if (!item.control) continue;
        right -= _widthAt(item, scale);
        put(item, right);
        right -= _spacing * scale;
    }
    const int rowHeight = int(std::ceil(height));
    // Setting the height can bring a resize and so another _place; that pass finds the same factor
    // and height and stops here.
    if (changed || minimumHeight() != rowHeight) {
        setFixedHeight(rowHeight);
        updateGeometry();
    }
}

}  // namespace corvane::widgets
