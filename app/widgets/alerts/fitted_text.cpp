/*
 * Draws a block of text centred in its widget at the size that fits. Painting, pixelSize() and
 * linesShown() all go through _currentFit(), which works out the size and lines on demand and
 * keeps them in _fit until the widget's size, the text or the font changes. There
 * ui::fitPixelSize() picks the size, and wrapLines() cuts the text into lines at that size, so
 * what is reported is also what is painted.
 */
#include "widgets/alerts/fitted_text.h"

#include "ui/fit_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace corvane::widgets {
namespace {

// The lines the text takes at the font in `width`, at most `maxLines`; the last
// one elided when text is left over. Long words break anywhere.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines < 1) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A QTextLine has no text range until its width is set, so this must come before
        // textStart() and textLength() are read.
        line.setLineWidth(width);
        // The last permitted line is built from all the text that remains, so the ellipsis shows
        // that something was cut. With maxLines 1 that is already the first line.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            const bool more = line.textStart() + line.textLength() < text.size();
            lines.append(more ? QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width) : rest.trimmed());
            break;
        }
        // Drops the space the line broke at, which would push the centred line off the middle.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

FittedText::FittedText(FittedTextStyle style, QWidget* parent) : QWidget(parent), _style(std::move(style)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FittedText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

void FittedText::setColor(const QColor& color) {
    // Colour does not affect measuring, so the cached fit stays valid.
    _style.color = color;
    update();
}

QFont FittedText::_fontAt(int pixels) const {
    QFont f = font();
    f.setPixelSize(std::max(1, pixels));
    f.setWeight(_style.weight);
    if (_style.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, _style.letterSpacing);
    return f;
}

const FittedText::Fit& FittedText::_currentFit() const {
    // A fresh Fit has pixels 0 and so never matches. The font is not compared here, which is why
    // changeEvent() has to reset the fit.
    if (_fit.size == size() && _fit.text == _text && _fit.pixels > 0) return _fit;
    _fit.size = size();
    _fit.text = _text;
    const QSizeF box(width(), height());
    _fit.pixels = ui::fitPixelSize(_text, _fontAt(_style.maxPixels), _style.maxPixels, _style.minPixels, box,
                                   _style.maxLines, _style.lineHeight);
    const QFont f = _fontAt(_fit.pixels);
    // Never more lines than the height holds (at least one).
    const int room = std::max(1, int(box.height() / ui::lineAdvance(f, _style.lineHeight)));
    // With a line advance of 46 and a height of 100, room is 2, so two lines are laid out even if
    // maxLines is 3.
    _fit.lines = wrapLines(_text, f, box.width(), std::min(_style.maxLines, room));
    return _fit;
}

int FittedText::pixelSize() const { return _currentFit().pixels; }

QStringList FittedText::linesShown() const { return _currentFit().lines; }

QSize FittedText::sizeHint() const {
    const QFont f = _fontAt(_style.maxPixels);
    return {200, int(std::ceil(ui::lineAdvance(f, _style.lineHeight) * std::min(2, _style.maxLines)))};
}

QSize FittedText::minimumSizeHint() const {
    const QFont f = _fontAt(_style.minPixels);
    return {40, int(std::ceil(ui::lineAdvance(f, _style.lineHeight)))};
}

void FittedText::changeEvent(QEvent* event) {
    // A new family or scaling refits.
    if (event->type() == QEvent::FontChange) {
        _fit = Fit{};
        update();
    }
    QWidget::changeEvent(event);
}

void FittedText::paintEvent(QPaintEvent*) {
    const Fit& shown = _currentFit();
    if (shown.lines.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = _fontAt(shown.pixels);
    painter.setFont(f);
    const double advance = ui::lineAdvance(f, _style.lineHeight);
    // Centres the block: two lines of 46 in a height of 100 start at y = 4. One line taller than
    // the widget starts above 0 and loses as much at the top as at the bottom.
    double y = (height() - advance * shown.lines.size()) / 2.0;
    for (const QString& line : shown.lines) {
        const QRectF box(0, y, width(), advance);
        if (_style.shadow) {
            painter.setPen(_style.shadow->color);
            painter.drawText(box.translated(_style.shadow->offset), Qt::AlignCenter | Qt::TextSingleLine, line);
        }
        painter.setPen(_style.color);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line);
        y += advance;
    }
}

}  // namespace corvane::widgets
