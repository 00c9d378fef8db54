#include "screens/stand_ins/stand_in_screen.h"

#include "ui/navigator.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {
constexpr int kTitlePixels = 28;
constexpr int kMargin = 16;
}  // namespace

// The name also prefixes the children's object names: "aboutScreen" gives "aboutScreen-back" and
// "aboutScreen-title".
StandInScreen::StandInScreen(const QString& name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* back = new ui::ThemedButton(QStringLiteral("Back"), ui::neutralStyle, 18, 12, this);
    back->setObjectName(name + QStringLiteral("-back"));
    // The navigator is looked up at the click, not at construction; outside one the click does
    // nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto* navigator = ui::Navigator::of(this)) navigator->pop();
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("-title"));
    QFont f = heading->font();
    f.setPixelSize(kTitlePixels);
    f.setWeight(QFont::Bold);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the heading all the height the button leaves, which centres the title there.
    column->addWidget(heading, 1);
}

void StandInScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
