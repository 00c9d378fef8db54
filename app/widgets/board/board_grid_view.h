#pragma once

// The board as one widget: a button per board item made by the screen's
// factory, laid out by the board grid layout with cached label fitting, and
// the no-buttons card when there is nothing to lay out. Buttons are kept
// across boards while their item stays the same.

#include "models/board/board.h"
#include "models/board/layout_preset.h"
#include "widgets/board/board_grid_layout.h"
#include "widgets/board/button_set_fitter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;

namespace corvane::widgets {

class BoardGridView final : public QWidget {
    Q_OBJECT

public:
    // Makes the widget of one button (set index, item index, the item).
    using ButtonFactory = std::function<QWidget*(int, int, const models::LayoutItem&, QWidget*)>;

    static inline const QString kNoButtonsText = QStringLiteral("No buttons configured for this channel");

    explicit BoardGridView(ButtonFactory factory, QWidget* parent = nullptr);

    void setBoard(const models::Board& board, models::LayoutPreset preset, int dynamicStep, bool compact);
    void setTextScaler(double scaler);
    void setTouchLook(bool touchLook);
    // A hidden page keeps its last layout while held.
    void setHold(bool hold) { _layout->setHold(hold); }

    QWidget* button(int set, int item) const { return _layout->button(set, item); }
    BoardGridLayout* gridLayout() const { return _layout; }
    const ButtonSetFitter& fitter() const { return _fitter; }
    bool showsNoButtons() const;

protected:
    // A new font measures every label again.
    void changeEvent(QEvent* event) override;

private:
    ButtonFactory _factory;
    ButtonSetFitter _fitter;
    BoardGridLayout* _layout;
    QLabel* _noButtons;
    QHash<std::pair<int, int>, models::LayoutItem> _items;
};

}  // namespace corvane::widgets
