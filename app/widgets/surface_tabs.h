#pragma once

#include <QWidget>

#include <functional>

namespace corvane::widgets {

class CorvButton;

// Switches between the board surface (0) and the rooms surface (1): one button
// in the theme's first style that names the other surface and selects it.
class SurfaceTabs final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBoardSurface = 0;
    static constexpr int kRoomsSurface = 1;

    SurfaceTabs(int current, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int current() const { return _current; }
    void setCurrent(int current);
    CorvButton* button() const { return _button; }

    // The button's text and the surface it selects, for a current surface.
    static QString labelFor(int current);
    static int targetFor(int current);

private:
    int _current;
    std::function<void(int)> _onSelect;
    CorvButton* _button;
};

}  // namespace corvane::widgets
