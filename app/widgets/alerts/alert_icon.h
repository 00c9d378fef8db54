#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace corvane::widgets {

enum class AlertIconKind { ringingBell, warning };

// Paints the icon inside the square centred in `box`.
void paintAlertIcon(QPainter& painter, AlertIconKind kind, const QRectF& box, const QColor& color);

// A square icon of a fixed size.
class AlertIcon final : public QWidget {
    Q_OBJECT

public:
    AlertIcon(AlertIconKind kind, int size, QColor color, QWidget* parent = nullptr);

    AlertIconKind kind() const { return _kind; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AlertIconKind _kind;
    QColor _color;
};

}  // namespace corvane::widgets
