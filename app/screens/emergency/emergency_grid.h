#pragma once

// The emergency screen's grid: two columns of large red buttons that fill the
// height when they are few and keep a width-to-height ratio of at least 1.3
// (and scroll) when they are many.

#include <QList>
#include <QRectF>
#include <QScrollArea>
#include <QStringList>

#include <functional>

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

struct EmergencyGridGeometry {
    int rows = 0;
    double gridWidth = 0;
    double cellWidth = 0;
    double cellHeight = 0;  // as drawn: cell width / ratio, at least 56
    double ratio = 1.6;
    // Each cell's rectangle, the grid centred in the available width.
    QList<QRectF> cells;
    double contentHeight = 0;
};

inline constexpr double kEmergencyGridMaxWidth = 680;
inline constexpr double kEmergencyGridGap = 20;
inline constexpr double kEmergencyMinRatio = 1.3;

EmergencyGridGeometry emergencyGrid(int count, double availableWidth, double availableHeight);

// The grid of buttons, laid out for the viewport whenever either changes.
class EmergencyGrid final : public QScrollArea {
    Q_OBJECT

public:
    explicit EmergencyGrid(QWidget* parent = nullptr);

    // Remakes the buttons only when the labels changed.
    void setLabels(const QStringList& labels, const std::function<void(const QString&)>& onTap);
    void setSending(bool sending);
    QList<widgets::CorvButton*> buttons() const { return _buttons; }
    QStringList labels() const { return _labels; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QWidget* _content;
    QStringList _labels;
    QList<widgets::CorvButton*> _buttons;
    bool _sending = false;
};

}  // namespace corvane::screens
