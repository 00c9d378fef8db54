#pragma once

// A chip of the Rooms tab: the status-list chips, the timer lengths and the
// away reasons. A selected chip is tinted with a thicker accent border and a
// bold label; an inert chip is dimmed. It may carry a pencil (edit) or a
// cross (delete) after its label.

#include <QAbstractButton>

#include <functional>

namespace corvane::screens::setup {

class SetupIconButton;

class SetupChip final : public QAbstractButton {
    Q_OBJECT

public:
    SetupChip(const QString& label, bool selected, QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected) {
        _selected = selected;
        update();
    }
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
    void placeControls();

    bool _selected;
    SetupIconButton* _edit = nullptr;
    SetupIconButton* _delete = nullptr;
};

}  // namespace corvane::screens::setup
