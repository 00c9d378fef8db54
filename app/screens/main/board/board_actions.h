#pragma once

// The board's action buttons: Send (or Next), Clear and the emergency button,
// as a horizontal bar under the board or a column beside it.

#include "widgets/board/actions_geometry.h"

#include <QWidget>

#include <functional>

namespace corvane::widgets {
class BoardScrollPane;
class CorvButton;
class ShrinkGroup;
}  // namespace corvane::widgets

namespace corvane::screens {

class BoardActions final : public QWidget {
    Q_OBJECT

public:
    // Send and Clear share the board buttons' shrink group.
    BoardActions(widgets::ShrinkGroup* group, QWidget* parent = nullptr);

    void setOnSend(std::function<void()> onSend);
    void setOnClear(std::function<void()> onClear);
    void setOnEmergency(std::function<void()> onEmergency);

    void setForm(widgets::ActionsPlacement form);
    widgets::ActionsPlacement form() const { return _form; }
    void setShowSend(bool show);
    void setSendLabel(const QString& label);
    void setClearLabel(const QString& label);
    void setEmergencyHidden(bool hidden);
    // Normal weight in a compact window, else semi-bold.
    void setCompact(bool compact);

    widgets::CorvButton* sendButton() const { return _send; }
    widgets::CorvButton* clearButton() const { return _clear; }
    widgets::CorvButton* emergencyButton() const { return _emergency; }
    // Holds the buttons that scroll in a column too short for them; hidden otherwise.
    widgets::BoardScrollPane* scrollPane() const { return _scroll; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The cross takes the emergency style's label colour of the theme it is shown in.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _place();
    void _recolourCross();

    widgets::CorvButton* _send;
    widgets::CorvButton* _clear;
    widgets::CorvButton* _emergency;
    widgets::BoardScrollPane* _scroll = nullptr;
    widgets::ActionsPlacement _form = widgets::ActionsPlacement::column;
    bool _showSend = true;
    bool _emergencyHidden = false;
};

}  // namespace corvane::screens
