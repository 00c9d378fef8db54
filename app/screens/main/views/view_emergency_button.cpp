/*
 * Builds the medical-cross button and the column of the cards view that seats it above the band.
 * The button calls the function it was given, and the column accepts a null button or a null band.
 * Where there is a button, an event filter on it keeps the row around it shown or hidden to match.
 */
#include "screens/main/views/view_emergency_button.h"

#include "ui/theme/app_theme.h"
#include "widgets/medical_cross.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

// Shows and hides a widget with another one (a row with its button).
class VisibilityFollower final : public QObject {
public:
    VisibilityFollower(QWidget* leader, QWidget* follower) : QObject(follower), _follower(follower) {
        leader->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The ToParent events come when the button itself is shown or hidden. A plain Show event
        // would not do: a button inside a hidden row is not visible yet, so none would come and
        // the row would stay hidden.
        if (event->type() == QEvent::ShowToParent) _follower->setVisible(true);
        if (event->type() == QEvent::HideToParent) _follower->setVisible(false);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* _follower;
};

}  // namespace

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
        // The 8 gap is the row's own margin: a hidden button takes the gap with it.
        auto* row = new QWidget(cards);
        row->setObjectName(QStringLiteral("cards-emergency-row"));
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 8);
        line->setSpacing(0);
        line->addStretch();
        line->addWidget(emergencyButton);
        // A widget that was never shown also counts as hidden, so the second test limits this to a
        // button hidden explicitly. The filter added next sees later changes only.
        if (emergencyButton->isHidden() && emergencyButton->testAttribute(Qt::WA_WState_ExplicitShowHide)) row->hide();
        new VisibilityFollower(emergencyButton, row);
        column->addWidget(row);
    }
    // Without a band, the stretch keeps the row at the top.
    if (band)
        column->addWidget(band, 1);
    else
        column->addStretch();
    return cards;
}

}  // namespace corvane::screens
