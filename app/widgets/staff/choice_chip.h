#pragma once

// A rounded chip with a label that is either chosen (filled in the accent
// colour) or not (outlined): the reason choices of the away dialog and the
// default look of staff day chips.

#include "widgets/accessible_press.h"
#include "widgets/staff/staff_day_buttons.h"

#include <QPushButton>

namespace corvane::widgets {

class ChoiceChip final : public QPushButton, public AccessiblePress {
    Q_OBJECT

public:
    static constexpr int kHeight = 34;

    ChoiceChip(const QString& label, bool selected, QWidget* parent = nullptr);

    bool selected() const { return _selected; }
    void setSelected(bool selected);
    // A screen reader presses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _selected;
};

// A chip maker for staffDayButtons that makes ChoiceChips under `parent`.
StaffChipMaker choiceChipMaker(QWidget* parent);

}  // namespace corvane::widgets
