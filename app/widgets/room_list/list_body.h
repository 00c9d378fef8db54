#pragma once

// The scrolling column of the room list: its pieces (hint, headers, chip rows,
// person rows) stacked top to bottom at their indents, laid out by hand so a
// rebuild only moves what moved, and the located row's halo painted behind it.
// A piece is shown once it comes within a quarter of a screen of the visible part: a long
// list shows (and styles) what the screen shows first, the rest as it scrolls.

#include "ui/shadow_pixmap.h"
#include "widgets/room_list/room_list_style.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvane::widgets::room_list {

class ListBody final : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QPointer<QWidget> widget;
        int indent = 0;
        int gapBefore = 0;
    };

    // `pulse` is the halo's opacity now.
    ListBody(const ListColors& colors, std::function<double()> pulse, QWidget* parent = nullptr);

    void setItems(QList<Item> items);
    void relayout();
    // Whether the piece is in the list now (shown or waiting to come into sight).
    bool holds(const QWidget* widget) const;
    // The row whose halo shows; null for none.
    void setLocated(QWidget* row);
    // Repaints the halo alone.
    void updateHalo();
    QRect haloRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int _heightOf(QWidget* w, int width) const;
    void _showNear();

    const ListColors& _colors;
    std::function<double()> _pulse;
    QList<Item> _items;
    // The scroll area's viewport, watched for its size.
    QPointer<QWidget> _sight;
    QPointer<QWidget> _located;
    ui::ShadowPixmapCache _halo;
    QImage _haloImage;
    QSize _haloFor;
    QColor _haloColour;
    int _laidWidth = -1;
};

}  // namespace corvane::widgets::room_list
