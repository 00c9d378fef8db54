/*
 * Shows one button that leads from the current surface to the other. A press passes
 * targetFor(_current) to the owner's callback and changes nothing here; the label and the next
 * target move on when setCurrent is called.
 */
#include "widgets/surface_tabs.h"

#include "ui/themed_button.h"
#include "widgets/corv_button.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane::widgets {

QString SurfaceTabs::labelFor(int current) {
    return current == kBoardSurface ? QStringLiteral("Floor plan") : QStringLiteral("History");
}

// Any value other than kBoardSurface counts as the rooms side and leads back to the board.
int SurfaceTabs::targetFor(int current) { return current == kBoardSurface ? kRoomsSurface : kBoardSurface; }

SurfaceTabs::SurfaceTabs(int current, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), _current(current), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("surface-tabs"));
    _button = new CorvButton(labelFor(current), ui::neutralStyle, this);
    _button->setObjectName(QStringLiteral("surface-tabs-button"));
    _button->setFontSize(17);
    _button->setMinHeight(56);
    _button->setAutoSize(false);
    _button->setOnPressed([this] {
        // The owner usually switches the surface and so calls setCurrent now.
        if (_onSelect) _onSelect(targetFor(_current));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
}

// Does not call _onSelect, so the owner can call it from inside that callback without starting a
// loop.
void SurfaceTabs::setCurrent(int current) {
    _current = current;
    _button->setLabel(labelFor(current));
}

}  // namespace corvane::widgets
