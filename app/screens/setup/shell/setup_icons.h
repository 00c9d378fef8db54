#pragma once

// The icon buttons of the setup lists, drawn with the shared line glyphs.

#include "ui/line_glyph.h"

#include <QAbstractButton>

namespace corvane::screens::setup {

using SetupGlyph = ui::LineGlyph;

inline void paintSetupGlyph(QPainter& painter, SetupGlyph glyph, const QRectF& box, const QColor& color) {
    ui::paintLineGlyph(painter, glyph, box, color);
}

// A flat icon button with a hover hint; dimmed while disabled.
class SetupIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    SetupIconButton(SetupGlyph glyph, const QString& hint, QWidget* parent = nullptr);
    SetupGlyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SetupGlyph _glyph;
};

}  // namespace corvane::screens::setup
