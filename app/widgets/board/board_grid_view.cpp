/*
 * Shows a board as widgets made by a factory, one for each item that the grid lays out. A new
 * board is compared with the items kept from the previous one, so unchanged buttons survive and
 * only the others are made again or removed. Placing is left to the layout, which measures text
 * through the fitter owned here; a change to the fitter therefore has to be followed by setting
 * the board again.
 */
#include "widgets/board/board_grid_view.h"

#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QLabel>

namespace corvane::widgets {

namespace {

bool nothingToLayOut(const BoardGridInput& input) {
    if (input.sets.isEmpty()) return true;
    return input.preset == models::LayoutPreset::dynamicFlow && dynamicOrder(input).isEmpty();
}

}  // namespace

BoardGridView::BoardGridView(ButtonFactory factory, QWidget* parent)
    : QWidget(parent),
      _factory(std::move(factory)),
      _fitter(font()),
      _layout(new BoardGridLayout(_fitter, this)),
      _noButtons(new QLabel(kNoButtonsText, this)) {
    _noButtons->setObjectName(QStringLiteral("board-no-buttons"));
    _noButtons->setAlignment(Qt::AlignCenter);
    _noButtons->setWordWrap(true);
    _noButtons->setFont(ui::textFont(ui::TextStyle::meta, font()));
    _layout->addWidget(_noButtons);
    _noButtons->hide();
}

void BoardGridView::setBoard(const models::Board& board, models::LayoutPreset preset, int dynamicStep, bool compact) {
    auto input = boardGridInputFrom(board, preset, dynamicStep, compact);
    QHash<std::pair<int, int>, models::LayoutItem> items;
    const auto& sets = board.itemSets();
    QList<qsizetype> sizes;
    for (const auto& set : sets) sizes.append(set.items().size());
    // A hostile board gets no more widgets than the grid lays out.
    const auto laidOut = buttonsLaidOut(sizes);
    for (int s = 0; s < sets.size(); ++s) {
        const auto& setItems = sets[s].items();
        for (int i = 0; i < laidOut[s]; ++i) {
            const std::pair key{s, i};
            items.insert(key, setItems[i]);
            const auto old = _items.constFind(key);
            if (old != _items.cend() && *old == setItems[i] && _layout->button(s, i)) continue;
            // The layout only forgets a replaced widget, so it is hidden and released here.
            // deleteLater lets a handler of that button that is still running finish first.
            if (QWidget* stale = _layout->button(s, i)) {
                stale->hide();
                stale->deleteLater();
            }
            _layout->setButton(s, i, _factory ? _factory(s, i, setItems[i], this) : nullptr);
        }
    }
    // Removes buttons whose position no longer exists or is now past the caps. It needs the
    // previous items, so _items is replaced only afterwards.
    for (auto it = _items.cbegin(); it != _items.cend(); ++it) {
        if (items.contains(it.key())) continue;
        if (QWidget* gone = _layout->button(it.key().first, it.key().second)) {
            gone->hide();
            gone->deleteLater();
        }
        _layout->setButton(it.key().first, it.key().second, nullptr);
    }
    _items = std::move(items);
    // Has to come before the next line, which moves the input away.
    _noButtons->setVisible(nothingToLayOut(input));
    _layout->setBoard(std::move(input));
}

void BoardGridView::setTextScaler(double scaler) {
    _fitter.setScaler(scaler);
    // Setting the same board again marks the grid as changed, so it is measured anew even at the
    // same size; the button widgets are kept.
    _layout->setBoard(_layout->board());
}

void BoardGridView::setTouchLook(bool touchLook) {
    _fitter.setTouchLook(touchLook);
    _layout->setBoard(_layout->board());
}

void BoardGridView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    _fitter.setBaseFont(font());
    _layout->setBoard(_layout->board());
}

// isHidden reports the label's own flag, so the answer is right even while the view itself is not
// on screen.
bool BoardGridView::showsNoButtons() const { return !_noButtons->isHidden(); }

}  // namespace corvane::widgets
