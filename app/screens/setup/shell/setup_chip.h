#pragma once

// The chip of the setup screen: the status-list chips, the timer lengths, the
// away reasons, the reset dialog's kinds and the sample office's screen roles.
// A pill with the label at 13 px; a selected chip is tinted with a 2 px accent
// border and a bold label; a chip without a tap action (disabled, or made
// without one) is drawn muted and does nothing. It may carry a pencil (edit)
// or a cross (delete) after its label.

#include "widgets/accessible_press.h"

#include <QAbstractButton>

#include <functional>

namespace corvane::screens::setup {

class SetupIconButton;

class SetupChip final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    SetupChip(const QString& label, bool selected, QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    // A screen reader presses it as a click does and hears whether it is chosen.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _selected; }
    void setSelected(bool selected) {
        _selected = selected;
        update();
    }
    // Whether a tap does something: drawn in the muted look when not.
    bool isTappable() const { return _tappable && isEnabled(); }
    void setTappable(bool tappable);
    // Adds the pencil after the label.
    void setOnEdit(std::function<void()> onEdit);
    // Adds the delete control after the label.
    void setOnDelete(std::function<void()> onDelete);
    SetupIconButton* editControl() const { return _edit; }
    SetupIconButton* deleteControl() const { return _delete; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeControls();
    int _controlsWidth() const;

    bool _selected;
    bool _tappable = true;
    SetupIconButton* _edit = nullptr;
    SetupIconButton* _delete = nullptr;
};

// The chip as the setup sections make it: `onTap` null gives an inert chip;
// `onEdit` adds the pencil.
SetupChip* statusListChip(const QString& label, std::function<void()> onTap, bool selected,
                          std::function<void()> onEdit = {}, QWidget* parent = nullptr);

}  // namespace corvane::screens::setup
