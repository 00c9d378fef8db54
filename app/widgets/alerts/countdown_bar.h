#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::widgets {

// The auto-dismiss countdown along a banner's bottom edge: filled from the left
// to 1 minus the progress, so it starts full and empties as time runs.
class CountdownBar final : public QWidget {
    Q_OBJECT

public:
    CountdownBar(int height, QColor fill, QWidget* parent = nullptr);

    double progress() const { return _progress; }
    void setProgress(double progress);
    // The filled width at the present size.
    double filledWidth() const;
    void setFillColor(const QColor& color);
    const QColor& fillColor() const { return _fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    double _progress = 0;
};

}  // namespace corvane::widgets
