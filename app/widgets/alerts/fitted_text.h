#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace corvane::widgets {

// How fitted text looks: it starts at `maxPixels` and shrinks in steps of one
// pixel down to `minPixels` until it fits the widget in at most `maxLines`
// lines of `lineHeight` times the size; at the smallest size whatever does not
// fit is cut and the last line ends in "…".
struct FittedTextStyle {
    int maxPixels = 40;
    int minPixels = 18;
    int maxLines = 3;
    double lineHeight = 1.15;
    QFont::Weight weight = QFont::ExtraBold;
    double letterSpacing = 0;
    QColor color = Qt::white;
    std::optional<ui::TextShadow> shadow;
};

// A block of text centred in its widget at the size that fits. The text is
// drawn as given: callers pass text that is already safe and bounded.
class FittedText : public QWidget {
    Q_OBJECT

public:
    explicit FittedText(FittedTextStyle style, QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    void setText(const QString& text);
    const FittedTextStyle& textStyle() const { return _style; }
    void setColor(const QColor& color);

    // The size and lines at the present width and height.
    int pixelSize() const;
    QStringList linesShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Fit {
        QSize size;
        QString text;
        int pixels = 0;
        QStringList lines;
    };
    const Fit& _currentFit() const;
    QFont _fontAt(int pixels) const;

    FittedTextStyle _style;
    QString _text;
    mutable Fit _fit;
};

}  // namespace corvane::widgets
