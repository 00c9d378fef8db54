#pragma once

// Wrapping rows of controls: each item at its size hint, left to right, moving
// to a new row when the next one does not fit; fixed gaps both ways.

#include <QLayout>
#include <QList>

namespace corvane::ui {

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hGap = 8, int vGap = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int _place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _hGap;
    int _vGap;
};

}  // namespace corvane::ui
