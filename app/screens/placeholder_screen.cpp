/*
 * Builds a widget filled by one centred, bold 28 px title; the label and the layout are children
 * of the widget, so Qt deletes them with it.
 */
#include "screens/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens {

PlaceholderScreen::PlaceholderScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder-screen"));
    auto* title = new QLabel(QStringLiteral("Corvane"), this);
    title->setObjectName(QStringLiteral("placeholder-title"));
    QFont font = title->font();
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace corvane::screens
