#pragma once

// A row of controls that keeps its look at any width: laid out at their own
// sizes while they fit, and scaled down as a whole (widths, heights, label
// sizes and gaps alike) when the row is narrower, so labels never wrap.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace corvane::widgets {

class CorvButton;

class ScaledRow final : public QWidget {
    Q_OBJECT

public:
    explicit ScaledRow(int spacing, QWidget* parent = nullptr);

    // Adds a control whose size is taken now as its full size: a fixed size
    // when it has one, else its size hint. `button` is the control's label
    // (the control itself, or a button inside it) whose sizes scale with it.
    void addControl(QWidget* control, CorvButton* button);
    void addButton(CorvButton* button);
    // Free space: what follows sits at the right end.
    void addStretch();

    // The width the controls and gaps take at full size.
    double naturalWidth() const;
    // 1 while the controls fit, else the factor they are drawn at.
    double scale() const { return _scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> control;
        QPointer<CorvButton> button;
        QSizeF size;
        double fontSize = 0;
        double minFontSize = 0;
        double minHeight = 0;
        bool stretch = false;
    };

    static double _keptWidth(const Item& item);
    static double _widthAt(const Item& item, double scale);
    void _place();
    double _naturalHeight() const;

    int _spacing;
    QList<Item> _items;
    double _scale = 1.0;
};

}  // namespace corvane::widgets
