#pragma once

// A viewport onto one region of the board: its buttons at their content
// rectangles, moved up by the scroll offset and clipped to the pane. The wheel
// and an overlay scroll bar scroll it when the content is taller than the pane.

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QScrollBar;

namespace corvane::widgets {

class BoardScrollPane final : public QWidget {
    Q_OBJECT

public:
    // Pixels per wheel notch (120 eighths of a degree) when the device gives no pixel delta.
    static constexpr int kWheelStep = 48;

    explicit BoardScrollPane(QWidget* parent = nullptr);

    struct Placed {
        QPointer<QWidget> button;
        QRectF rect;
    };
    // The pane's buttons (reparented to it) and the height of its content.
    void setContent(QList<Placed> buttons, double contentHeight);

    double contentHeight() const { return _contentHeight; }
    int offset() const;
    // Clamped to the scrollable range.
    void setOffset(int offset);
    int maximumOffset() const;
    QScrollBar* scrollBar() const { return _bar; }

protected:
    // Kinetic touch scrolling (QScroller) asks through these events.
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _updateRange();
    void _place();

    QScrollBar* _bar;
    QList<Placed> _buttons;
    double _contentHeight = 0;
};

// A rectangle snapped to whole pixels by its edges, so neighbours stay 8 apart.
QRect snappedRect(const QRectF& rect);

}  // namespace corvane::widgets
