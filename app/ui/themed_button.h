#pragma once

#include "ui/theme/app_theme.h"

#include <QPushButton>

namespace corvane::ui {

// Picks one of the theme's button styles, so a button follows pack changes.
using ButtonStylePick = const CorvButtonStyle& (*)(const AppButtons&);

const CorvButtonStyle& neutralStyle(const AppButtons& buttons);
const CorvButtonStyle& accentStyle(const AppButtons& buttons);
const CorvButtonStyle& goStyle(const AppButtons& buttons);

// A push button drawn in one of the current theme's styles: the face gradient,
// its 1 px border and rounded corners, and a semi-bold label whose size shrinks
// from `maxPixels` to `minPixels` until it fits (two lines at most). Not final:
// a layer above adds what a screen reader hears of a chip.
class ThemedButton : public QPushButton {
    Q_OBJECT

public:
    ThemedButton(const QString& text, ButtonStylePick style, int maxPixels, int minPixels, QWidget* parent = nullptr);

    // The label's pixel size at the button's present size.
    int labelPixelSize() const;
    // The style in the current theme.
    CorvButtonStyle style() const;
    void setStylePick(ButtonStylePick style) {
        _style = style;
        update();
    }
    QFont::Weight labelWeight() const { return _weight; }
    void setLabelWeight(QFont::Weight weight) {
        _weight = weight;
        update();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF _labelBox() const;

    ButtonStylePick _style;
    int _maxPixels;
    int _minPixels;
    QFont::Weight _weight = QFont::DemiBold;
};

}  // namespace corvane::ui
