#include "screens/main/views/view_emergency_button.h"

#include "ui/theme/app_theme.h"
#include "widgets/medical_cross.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::screens {

QWidget* makeViewEmergencyButton(std::function<void()> open, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("view-emergency"));
    button->setAccessibleName(QStringLiteral("Emergency"));
    button->setFixedWidth(72);
    button->setMinimumHeight(36);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new widgets::MedicalCross(22, ui::sharedMarks().emergencyCross, button), 0, Qt::AlignCenter);
    QObject::connect(button, &QToolButton::clicked, button, [open] {
        if (open) open();
    });
    return button;
}

QWidget* makeCardsMain(QWidget* emergencyButton, QWidget* band, QWidget* parent) {
    auto* cards = new QWidget(parent);
    cards->setObjectName(QStringLiteral("cards-main"));
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (emergencyButton) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(emergencyButton);
        column->addLayout(row);
        column->addSpacing(8);
    }
    if (band)
        column->addWidget(band, 1);
    else
        column->addStretch();
    return cards;
}

}  // namespace corvane::screens
