#pragma once

// The small drawn icons of the setup lists: no icon font is shipped, so each
// glyph is a few strokes in the colour it is given.

#include <QAbstractButton>
#include <QColor>
#include <QPainter>
#include <QRectF>

namespace corvane::screens::setup {

enum class SetupGlyph { pencil, bin, swap, handle, eyeOff, plus };

void paintSetupGlyph(QPainter& painter, SetupGlyph glyph, const QRectF& box, const QColor& color);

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
