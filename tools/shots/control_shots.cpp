// The shared controls in their named states.

#include "platform/url/url_opener.h"
#include "services/auth/account_service.h"
#include "shot_list.h"
#include "ui/themed_button.h"
#include "widgets/account_chooser.h"
#include "widgets/corv_button.h"
#include "widgets/medical_cross.h"
#include "widgets/role_gate.h"
#include "widgets/shrink_group.h"
#include "widgets/surface_tabs.h"
#include "widgets/update_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::shots {
namespace {

using widgets::CorvButton;

// Shows the shared controls one state at a time. Each entry of the table makes new widgets, puts
// them in the wanted state and then hands them to the stage, which places them in a column or in
// the centre; only the pressed button is changed after placing, since a press needs a laid-out
// face to land on. The style functions pick one style out of the AppButtons they are given, so a
// button's colours follow the theme in force when it asks.
ui::CorvButtonStyle emergencyStyle(const ui::AppButtons& b) { return b.emergency; }
ui::CorvButtonStyle sendStyle(const ui::AppButtons& b) { return b.send; }

// The button is made without a parent; the stage, layout or section it is added to has to take it
// over.
CorvButton* button(const QString& label, widgets::CorvStyleFor style = ui::accentStyle) {
    return new CorvButton(label, std::move(style));
}

// Holds the button down, as a pointer kept on it would.
void holdDown(ShotStage& stage, CorvButton* b) {
    // The face has no dependable position until the layout has run, so this comes before
    // faceRect() is read.
    stage.settle();
    pressAt(b, b->faceRect().center().toPoint());
    // Waits out the press animation, so the shot shows the button fully down and not at some
    // chance point on the way.
    stage.waitUntil([b] { return !b->isAnimating(); });
}

QWidget* emergencyContent() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new widgets::MedicalCross(28, Qt::white));
    auto* text = new QLabel(QStringLiteral("Emergency"));
    QFont f = text->font();
    // Set in pixels, not points, so the text does not grow or shrink with the screen's resolution
    // and keeps its proportion to the 28 px cross.
    f.setPixelSize(22);
    f.setWeight(QFont::DemiBold);
    text->setFont(f);
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    text->setPalette(p);
    row->addWidget(text);
    return box;
}

// Never opens anything: the shots run without a browser.
class NoBrowser final : public platform::UrlOpener {
public:
    bool open(const QUrl&) override { return false; }
};

void roleGate(ShotStage& stage) {
    // A child of the stage, because the gate is handed this object and goes on using it after the
    // function has returned.
    auto* account = new services::AccountCurrent(&stage);
    // The role is set before the gate is built, so the gate starts out with a member and not with
    // an empty account.
    account->set(models::AccountMe(QStringLiteral("acc"), QStringLiteral("member@example.com"), std::nullopt,
                                   models::Role::member));
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(button(QStringLiteral("Rename account")));
    column->addWidget(button(QStringLiteral("Manage team"), ui::neutralStyle));
    stage.centre(
        new widgets::RoleGate(*account, models::Capability::accountSettings, section, widgets::RoleGateMode::disable),
        360);
}

void updateNotice(ShotStage& stage) {
    // Static because the notice is handed this object and stays on the stage after the function
    // ends. One instance can serve repeated runs, since it holds no state.
    static NoBrowser browser;
    auto* notice = new widgets::UpdateNotice(QStringLiteral("2.2.0"), browser);
    // Later than the 2.2.0 passed as the running version, so there is an update to announce.
    notice->setLatest(QStringLiteral("2.3.1"));
    stage.column({notice}, stage.width() - 32);
}

void accountChooser(ShotStage& stage) {
    // The last choice has an unknown role and leaves out status and name, to show how the chooser
    // copes with an account it knows little about.
    const QList<models::AccountChoice> choices{
        models::AccountChoice(QStringLiteral("acc-1"), models::Role::owner, QStringLiteral("active"),
                              QStringLiteral("Smile Dental")),
        models::AccountChoice(QStringLiteral("acc-2"), models::Role::member, QStringLiteral("active"),
                              QStringLiteral("Lakeside Clinic")),
        models::AccountChoice(QStringLiteral("acc-3f9c2"), models::Role::unknown),
    };
    auto* dialog = widgets::accountChooserDialog(&stage, choices);
    // Drawn in place on the stage: a separate window would not be in the shot.
    dialog->setWindowFlags(Qt::Widget);
    // A child widget does not paint its own background by default as a window does, so without
    // this the stage would show through.
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

const std::vector<ShotState> kShots{
    {"button-normal",
     [](ShotStage& s) {
         s.column({button(QStringLiteral("Cancel"), ui::neutralStyle), button(QStringLiteral("How to update")),
                   button(QStringLiteral("Try again"), ui::goStyle), button(QStringLiteral("Send page"), sendStyle)},
                  280);
     }},
    {"button-pressed",
     [](ShotStage& s) {
         auto* b = button(QStringLiteral("Send page"), sendStyle);
         // The first button has the same style and is left alone, which gives the pressed one
         // something to be compared with.
         s.column({button(QStringLiteral("At rest"), sendStyle), b}, 280);
         holdDown(s, b);
     }},
    {"button-highlighted",
     [](ShotStage& s) {
         auto* b = button(QStringLiteral("Room 3"));
         b->setHighlighted(true);
         s.centre(b, 280);
     }},
    {"button-disabled",
     [](ShotStage& s) {
         auto* b = button(QStringLiteral("Send page"), sendStyle);
         b->setEnabled(false);
         s.centre(b, 280);
     }},
    {"button-shrink-group",
     [](ShotStage& s) {
         auto* group = new widgets::ShrinkGroup(&s);
         auto* a = button(QStringLiteral("OK"));
         auto* b = button(QStringLiteral("Send to every treatment room at once"));
         // Both join the group before they are placed. "OK" would fit 200 px by itself, so a
         // change in its text size comes from sharing the group with the long label.
         a->setGroup(group);
         b->setGroup(group);
         s.column({a, b}, 200);
     }},
    {"button-cut",
     [](ShotStage& s) {
         auto* b = button(QStringLiteral("A label far too long to fit in two lines of this button"), ui::neutralStyle);
         // With automatic sizing off the text cannot shrink to fit 220 px, so the label has to be
         // cut.
         b->setAutoSize(false);
         s.centre(b, 220);
     }},
    {"role-gate", roleGate},
    {"surface-tabs", [](ShotStage& s) { s.centre(new widgets::SurfaceTabs(0, {}), 240); }},
    {"surface-tabs-history", [](ShotStage& s) { s.centre(new widgets::SurfaceTabs(1, {}), 240); }},
    {"medical-cross",
     [](ShotStage& s) {
         // The label is empty because the cross and text set as the child are the button's whole
         // content.
         auto* emergency = button(QString(), emergencyStyle);
         emergency->setChild(emergencyContent());
         // This cross takes its colour from the classicDim pack by name, whatever theme the stage
         // uses, while the button below asks for its style through emergencyStyle.
         s.column({new widgets::MedicalCross(96, ui::themeFor(models::ThemePack::classicDim).buttons().emergency.top),
                   emergency},
                  280, 24);
     }},
    {"update-notice", updateNotice},
    {"account-chooser", accountChooser},
};

}  // namespace

// Refers to a table filled during program start-up, so it must not be called from another file's
// static initialiser, which may run earlier.
const std::vector<ShotState>& controlShots() { return kShots; }

}  // namespace corvane::shots
