#pragma once

// The pieces of the arrange buttons screen: a button's tile (a gradient in
// its column's style, the label and a purpose badge), the drop slot around a
// column's tile, a column, and the copy that follows the pointer while
// dragging. Tiles hand their pointer events to the screen, which runs the drag.

#include "screens/arrange/arrange_buttons_screen.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace corvane::screens::arrange {

class ArrangeTile final : public QWidget {
    Q_OBJECT

public:
    // `styleIndex` picks the theme's palette entry, modulo its length.
    ArrangeTile(ArrangeButtonsScreen& screen, ArrangeDrag data, int styleIndex, const QString& caption = {},
                QWidget* parent = nullptr);

    const ArrangeDrag& data() const { return _data; }
    QString label() const;
    void setDragged(bool dragged);
    bool dragged() const { return _dragged; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<ArrangeButtonsScreen> _screen;
    ArrangeDrag _data;
    int _styleIndex;
    QString _caption;
    std::optional<QPoint> _pressAt;
    bool _dragged = false;
};

// A column's button as a drop target: the accent bar above the tile shows
// where a dropped button lands.
class ArrangeSlot final : public QWidget {
    Q_OBJECT

public:
    ArrangeSlot(ArrangeButtonsScreen& screen, int column, int index, ArrangeTile* tile, QWidget* parent = nullptr);
    ArrangeTile* tile() const { return _tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ArrangeButtonsScreen> _screen;
    ArrangeTile* _tile;
};

class ArrangeColumnView final : public QWidget {
    Q_OBJECT

public:
    ArrangeColumnView(ArrangeButtonsScreen& screen, int column, QWidget* parent = nullptr);
    int column() const { return _column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ArrangeButtonsScreen> _screen;
    int _column;
};

// The 180-wide copy of the dragged tile, ignoring the pointer.
class ArrangeDragLayer final : public QLabel {
    Q_OBJECT

public:
    explicit ArrangeDragLayer(QWidget* parent);
    void start(QWidget* tile, QPoint grabPoint);
    void follow(QPoint posInParent);
    QPoint grabOffset() const { return _offset; }

private:
    QPoint _offset;
};

}  // namespace corvane::screens::arrange
