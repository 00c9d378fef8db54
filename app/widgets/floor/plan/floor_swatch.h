#pragma once

// One colour a plan's person icons can take: a 36 px circle, ringed and
// checked when it is the chosen one. Its accessible name says which it is.

#include "widgets/accessible_press.h"

#include <QAbstractButton>
#include <QColor>

namespace corvane::widgets::floor {

class FloorSwatch final : public QAbstractButton, public AccessiblePress {
    Q_OBJECT

public:
    FloorSwatch(QColor colour, bool chosen, const QString& accessibleName, QWidget* parent = nullptr);

    // A screen reader presses it as a tap does and hears whether it is the chosen colour.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return isChecked(); }

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
};

}  // namespace corvane::widgets::floor
