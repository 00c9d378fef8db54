/*
 * Asks which screen this device becomes, while showing what the sample office contains, and
 * returns the answer to an awaiting caller. The constructor builds the whole layout once; after
 * that a chip tap goes through selectRole(), which stores the role and redraws the parts that
 * depend on it. The selection stays provisional until the apply button copies it into the
 * committed choice. Nothing is written to the account here: askDemo() only hands the choice back.
 */
#include "screens/setup/start/demo_dialog.h"

#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/demo_copy.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/setup/first_run_dialog.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::screens::setup {

namespace {

// Upper limit for the scrolling part alone; the title and the buttons sit outside it, so they stay
// in view when the content is longer.
constexpr int kDemoContentMaxHeight = 480;

// An empty key leaves the label without an object name. Wrapping is on for each line, which makes
// its height depend on the width; _redraw() relies on this when it measures.
QLabel* demoLine(const QString& text, ui::TextStyle style, widgets::TextRole role, QWidget* parent,
                 const QString& key = {}) {
    QLabel* label = widgets::themedLabel(text, style, role, parent);
    label->setWordWrap(true);
    if (!key.isEmpty()) label->setObjectName(key);
    return label;
}

}  // namespace

// These strings become part of the chips' object names, so changing one breaks lookups by name.
// The switch has no default, and a value outside the enum gives an empty key.
QString demoRoleKey(models::DemoScreenRole role) {
    switch (role) {
        case models::DemoScreenRole::frontDesk: return QStringLiteral("frontDesk");
        case models::DemoScreenRole::roomTablet: return QStringLiteral("roomTablet");
        case models::DemoScreenRole::hallwayScreen: return QStringLiteral("hallwayScreen");
        case models::DemoScreenRole::staffPhone: return QStringLiteral("staffPhone");
    }
    return {};
}

// The seed is held by reference, not copied, so it must outlive the dialog.
DemoDialog::DemoDialog(models::StarterKind industry, QWidget* parent)
    : ui::AppDialog(parent), _seed(models::demoSeedFor(industry)) {
    setObjectName(QStringLiteral("setup-demo-dialog"));
    const QString titleText = demoDialogTitle(industry);
    QLabel* title = nullptr;
    QVBoxLayout* column = widgets::setupDialogBody(this, titleText, &title, widgets::kFirstRunWidth);
    title->setObjectName(QStringLiteral("setup-demo-title"));
    // Kept for _redraw(), which measures the wrapped text for this width rather than asking a
    // widget that may not be laid out yet.
    _width = widgets::dialogBodyWidth(parent, widgets::kFirstRunWidth);

    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    _lines = lines;
    lines->setContentsMargins(0, 0, 0, 8);
    lines->setSpacing(0);
    QLabel* intro = demoLine(QStringLiteral("Every device on this account gets these buttons, states, replies, "
                                            "emergency buttons and floor plan. Your current buttons are deleted and "
                                            "cannot be brought back."),
                             ui::TextStyle::body, widgets::TextRole::ink, content);
    // Line height needs rich text, so the plain text is wrapped in HTML. It is escaped first, so a
    // character such as "<" would be shown and not read as markup.
    intro->setText(QStringLiteral("<div style=\"line-height: 135%\">%1</div>").arg(intro->text().toHtmlEscaped()));
    lines->addWidget(intro);
    lines->addSpacing(12);
    for (const QString& text :
         {demoWhoLine(_seed), demoWhatLine(_seed), demoWhereLine(_seed), demoPatientLine(_seed)}) {
        lines->addWidget(demoLine(text, ui::TextStyle::meta, widgets::TextRole::ink, content));
        lines->addSpacing(4);
    }
    lines->addWidget(demoLine(demoEmergencyLine(_seed), ui::TextStyle::meta, widgets::TextRole::ink, content,
                              QStringLiteral("setup-demo-emergency")));
    lines->addSpacing(14);
    QLabel* deviceHeading =
        demoLine(QStringLiteral("This device is the"), ui::TextStyle::small, widgets::TextRole::ink, content);
    QFont spaced = deviceHeading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    deviceHeading->setFont(spaced);
    lines->addWidget(deviceHeading);
    lines->addSpacing(8);
    auto* chips = new QWidget(content);
    auto* flow = new ui::FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold a guarded pointer, which turns null when the dialog is destroyed, so a
    // late call does nothing.
    const QPointer<DemoDialog> self(this);
    // Chips are added in the order of kAllDemoScreenRoles, with the "leave" chip after them.
    // _redraw() maps positions back to roles, so this order must be kept.
    for (const models::DemoScreenRole role : models::kAllDemoScreenRoles) {
        SetupChip* chip = statusListChip(
            models::DemoScreenRoleInfo::label(role),
            [self, role] {
                if (self) self->selectRole(role);
            },
            false, {}, chips);
        chip->setObjectName(QStringLiteral("demo-role-") + demoRoleKey(role));
        flow->addWidget(chip);
        _chips << chip;
    }
    SetupChip* leave = statusListChip(
        QStringLiteral("Leave this device as it is"),
        [self] {
            if (self) self->selectRole(std::nullopt);
        },
        false, {}, chips);
    leave->setObjectName(QStringLiteral("demo-role-none"));
    flow->addWidget(leave);
    _chips << leave;
    lines->addWidget(chips);
    lines->addSpacing(8);
    _device = demoLine(QString(), ui::TextStyle::small, widgets::TextRole::muted, content,
                       QStringLiteral("setup-demo-device"));
    lines->addWidget(_device);
    _scroll = widgets::dialogScrollArea(content, this, kDemoContentMaxHeight);
    column->addWidget(_scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton* cancel = widgets::textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("setup-demo-cancel"));
    auto* apply = new ui::ThemedButton(QStringLiteral("Apply demo"), ui::accentStyle, 15, 12, this);
    apply->setObjectName(QStringLiteral("setup-demo-apply"));
    connect(cancel, &QPushButton::clicked, this, [self] {
        if (self) self->reject();
    });
    connect(apply, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // The choice is stored before accept(), so it is ready when the waiting askDemo() resumes
        // and reads it.
        self->_choice = DemoChoice{self->_selected};
        self->accept();
    });
    actions->addWidget(cancel);
    actions->addStretch(1);
    actions->addWidget(apply);
    column->addLayout(actions);
    // Must come last: it uses the chips, the device line, the layout, the scroll area and the
    // width set above, and it shows the starting selection.
    _redraw();
}

void DemoDialog::selectRole(std::optional<models::DemoScreenRole> role) {
    _selected = role;
    _redraw();
}

void DemoDialog::_redraw() {
    for (int i = 0; i < _chips.size(); ++i) {
        // With four roles, indexes 0 to 3 are roles and index 4 is the "leave" chip. That chip is
        // selected when no role is; an empty selection equals none of the roles, so one chip is
        // lit at a time.
        const bool isLeave = i == int(models::kAllDemoScreenRoles.size());
        _chips[i]->setSelected(isLeave ? !_selected : _selected == models::kAllDemoScreenRoles[size_t(i)]);
    }
    // The line is hidden, not just emptied, when no role is chosen or the seed has no settings for
    // it, so it takes no room in the height measured below.
    const bool shown = _selected && _seed.devices.contains(*_selected);
    _device->setText(shown ? demoDeviceLine(_seed.devices.value(*_selected)) : QString());
    _device->setVisible(shown);
    // At its content's height: no empty band, and a scroll bar only when it does not fit.
    // Measured as if the scroll bar took its room, so a wrapped line more never hides the last.
    const int measureWidth = _width - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Content 300 high gives 304 with the small margin; content 500 high is held at 480 and
    // scrolls. This is repeated on each redraw because the device line can appear, vanish or wrap
    // differently.
    _scroll->setFixedHeight(std::min(kDemoContentMaxHeight, _lines->totalHeightForWidth(measureWidth) + 4));
}

// The result has two levels: no DemoChoice means do not apply, while a DemoChoice without a role
// means apply but leave this device alone.
QCoro::Task<std::optional<DemoChoice>> askDemo(QWidget* context, models::StarterKind industry) {
    const QPointer<DemoDialog> dialog = new DemoDialog(industry, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The dialog can be destroyed during the wait, so the guarded pointer is checked before it is
    // read. A cancelled dialog may still give a result code; its choice is then empty, which is
    // what the caller sees.
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<DemoChoice> choice = dialog->choice();
    co_return choice;
}

}  // namespace corvane::screens::setup
