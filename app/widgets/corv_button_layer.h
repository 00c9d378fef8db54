#pragma once

#include <QPointer>
#include <QWidget>

namespace corvane::widgets {

class CorvButton;

// Paints its button's look, reaching beyond the button on every side. It sits
// right under the button in the same parent and takes no input.
class CorvButtonLayer final : public QWidget {
public:
    CorvButtonLayer(CorvButton* button, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CorvButton> _button;
};

}  // namespace corvane::widgets
