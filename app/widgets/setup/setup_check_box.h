#pragma once

// The box of setup's checkbox rows, drawn in the theme's own colours: an
// outlined square when off, filled in the accent with a tick when on. The
// style's own indicator takes its colours from the palette, which the tab
// lists clear to let the screen's background through, so off it drew nothing.

#include <QCheckBox>

namespace corvane::widgets {

class SetupCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit SetupCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace corvane::widgets
