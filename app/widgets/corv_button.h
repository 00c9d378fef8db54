#pragma once

#include "ui/shadow_pixmap.h"
#include "ui/theme/app_theme.h"
#include "widgets/accessible_press.h"

#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::widgets {

class ShrinkGroup;

// Picks the button's style from the current theme's buttons, so the button
// follows pack changes. A fixed style is a pick that ignores its argument.
using CorvStyleFor = std::function<ui::CorvButtonStyle(const ui::AppButtons&)>;

// The pressed amount (0 rest, 1 fully down) for a controller value: seen
// through ease-out while pressing and ease-out-back while releasing, clamped,
// so the overshoot of the release curve holds the button down.
double corvPressedAmount(double controllerValue, bool releasing);

// The application's raised button: a bevelled face with a two-layer shadow
// that sinks, shrinks and darkens while pressed and springs back on release.
// A tap runs `onPressed` on release; a long press runs only `onLongPress`.
//
// The widget's rectangle is the face at rest, so layouts place faces exactly.
// The shadow and the press travel reach beyond it: a widget cannot paint
// outside itself, so the look is painted by a layer under the button in the
// same parent, `kPaintMargins` larger each way. A button without a parent
// paints itself, clipped. A screen reader hears a button (a chip once
// `setSelected` says whether it is chosen) and can press it.
class CorvButton : public QWidget, public AccessiblePress {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPressDuration{70};
    static constexpr std::chrono::milliseconds kReleaseDuration{170};
    static constexpr std::chrono::milliseconds kLongPressTimeout{500};
    // Movement beyond this from the press point is a drag, not a tap.
    static constexpr double kTouchSlop = 18.0;
    static constexpr double kContentMargin = 8.0;
    // How far the look reaches beyond the face: the first shadow layer's blur
    // (three sigmas of a 12 px blur) and spread, moved down by its offset.
    static constexpr QMargins kPaintMargins{24, 19, 24, 30};
    static constexpr QRgb kHighlightRing = 0xFFFFD84A;

    CorvButton(const QString& label, CorvStyleFor style, QWidget* parent = nullptr);
    ~CorvButton() override;

    const QString& label() const { return _label; }
    void setLabel(const QString& label);
    void setStyleFor(CorvStyleFor style);
    // The style in the current theme.
    ui::CorvButtonStyle buttonStyle() const;

    void setOnPressed(std::function<void()> onPressed) { _onPressed = std::move(onPressed); }
    void setOnLongPress(std::function<void()> onLongPress);
    bool hasOnPressed() const { return bool(_onPressed); }

    // A chip says whether it is the chosen one; a plain button says nothing.
    std::optional<bool> selected() const { return _selected; }
    void setSelected(bool selected);

    void accessiblePress() override;
    std::optional<bool> accessibleChecked() const override { return _selected; }

    bool highlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    double fontSize() const { return _fontSize; }
    void setFontSize(double size);
    double minFontSize() const { return _minFontSize; }
    void setMinFontSize(double size);
    QFont::Weight fontWeight() const { return _fontWeight; }
    void setFontWeight(QFont::Weight weight);
    double minHeight() const { return _minHeight; }
    void setMinHeight(double height);
    bool wrapWords() const { return _wrapWords; }
    void setWrapWords(bool wrap);
    bool autoSize() const { return _autoSize; }
    void setAutoSize(bool autoSize);
    // Shown instead of the label; the button takes ownership. Null: the label again.
    void setChild(QWidget* child);
    QWidget* child() const { return _child; }
    // Shares the label size with the group's other members; null leaves it.
    void setGroup(ShrinkGroup* group);

    // The face at rest: the widget's own rectangle.
    QRectF faceRect() const;
    // The widget that paints the look, under the button; null without a parent.
    QWidget* paintLayer() const { return _layer; }
    // The face as drawn at the present pressed amount (shrunk and moved down).
    QRectF pressedFaceRect() const;
    // The label's pixel size at the present size (the group's when in one).
    int labelPixelSize() const;
    // The label's lines as drawn at the present size.
    QStringList labelLinesShown() const;
    // The controller's value (0..1) and the pressed amount it gives.
    double controllerValue() const { return _value; }
    double pressedAmount() const { return corvPressedAmount(_value, _releasing); }
    bool isAnimating() const { return _c.state() == QAbstractAnimation::Running; }
    bool isTracking() const { return _tracking; }
    // Held down by Space or Enter: the tap comes on the key's release.
    bool isKeyDown() const { return _keyDown; }

    // Draws the button at a pressed amount into the painter, the face at the
    // button's own rectangle (the layer and tests call it).
    void paintAt(QPainter& painter, double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A tap was released on the button (`onPressed` has run).
    void tapped();
    // A long press was recognised (`onLongPress` has run).
    void longPressed();
    // The press animation came to rest.
    void settled();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _down();
    void _up();
    // What a tap does: `onPressed`, then `tapped`.
    void _tap();
    void _cancel();
    void _runTo(double target);
    void _fireLongPress();
    QFont _labelFont(int pixelSize) const;
    QRectF _contentRect() const;
    int _ownFitSize() const;
    void _reportFitSize();
    QString _labelKey() const;
    void _labelChanged();
    void _placeChild();
    void _syncLayer();
    void _refreshLook();

    QString _label;
    CorvStyleFor _style;
    std::function<void()> _onPressed;
    std::function<void()> _onLongPress;
    bool _highlighted = false;
    std::optional<bool> _selected;
    double _fontSize = 22;
    double _minFontSize = 12;
    QFont::Weight _fontWeight = QFont::DemiBold;
    double _minHeight = 56;
    QPointer<QWidget> _child;
    QPointer<ShrinkGroup> _group;
    bool _wrapWords = true;
    bool _autoSize = true;

    // The press animation: `_c` runs the controller value toward 1 (press) or
    // 0 (release); `_releasing` picks the curve the value is seen through.
    QVariantAnimation _c;
    double _value = 0;
    bool _releasing = false;

    bool _tracking = false;
    bool _keyDown = false;
    QPointF _pressPos;
    QTimer _longPressTimer;
    ui::ShadowPixmapCache _shadows;
    // The label's fitted size and lines for the inputs named by `key`.
    struct LabelMemo {
        QString key;
        int ownSize = 0;
        int linesPixel = 0;
        QStringList lines;
    };
    mutable LabelMemo _memo;
    QPointer<QWidget> _layer;
};

}  // namespace corvane::widgets
