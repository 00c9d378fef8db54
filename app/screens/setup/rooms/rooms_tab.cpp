/*
 * Builds the tab once and afterwards only redraws it. The constructor creates the section objects,
 * connects their signals, stacks the gated cards in one column and finishes with a first refresh.
 * From then on a change signal from a section, from the list actions or from the context leads to
 * the same refresh, which renders the sections and then emits the tab's own changed. The saving
 * signals take a separate path: they are passed on as savingChanged and redraw nothing.
 */
#include "screens/setup/rooms/rooms_tab.h"

#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/room_states_view.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_texts.h"
#include "widgets/role_gate.h"
#include "widgets/setup/setup_cards.h"

#include <QVBoxLayout>

namespace corvane::screens::setup {

RoomsTab::RoomsTab(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("setup-rooms"));
    // The order matters for the first three: the actions take a reference to the states section,
    // and the view takes references to both, so each must exist before it is dereferenced here.
    _states = new RoomStatesSection(_context, *this);
    _listActions = new StatusListActions(_context, *_states, *this);
    _statesView = new RoomStatesView(_context, *_states, *_listActions, *this);
    _account = new AccountSections(_context, *this);
    _whosIn = new WhosInSection(_context, *this);
    connect(_states, &RoomStatesSection::changed, this, &RoomsTab::refresh);
    connect(_listActions, &StatusListActions::changed, this, &RoomsTab::refresh);
    connect(&_context, &SetupContext::valuesChanged, this, &RoomsTab::refresh);
    connect(_account, &AccountSections::changed, this, &RoomsTab::refresh);
    connect(_account, &AccountSections::savingChanged, this, &RoomsTab::savingChanged);
    connect(_whosIn, &WhosInSection::changed, this, &RoomsTab::refresh);
    connect(_whosIn, &WhosInSection::savingChanged, this, &RoomsTab::savingChanged);
    // The build calls make the cards that the first refresh then renders, so this order must stay.
    _buildSections();
    refresh();
}

RoomsTab::~RoomsTab() = default;

// With no account the section itself comes back, so the object name a caller sets next lands on
// the card instead of on a gate around it.
QWidget* RoomsTab::_gated(QWidget* section, models::Capability capability, bool hide, std::optional<QString> message) {
    // Without a signed-in member there is nothing to gate on (the tab is not offered then).
    if (!_context.account()) return section;
    return new widgets::RoleGate(*_context.account(), capability, section,
                                 hide ? widgets::RoleGateMode::hide : widgets::RoleGateMode::disable,
                                 std::move(message), this);
}

void RoomsTab::_buildSections() {
    _sections = new QVBoxLayout(this);
    _sections->setContentsMargins(0, 0, 0, 0);
    _sections->setSpacing(kSectionGap);
    _sections->addWidget(
        widgets::tabScope(QStringLiteral("Changes here apply to every screen on this account. To draw your "
                                         "floor plan, open the Floor plan view on the main screen and "
                                         "choose Design."),
                          this));
    QWidget* states = _gated(_statesView->section(), models::Capability::editBoard, false, QString());
    states->setObjectName(QStringLiteral("room-states-gate"));
    _sections->addWidget(states);

    // The timers are the one card that is hidden, not disabled, when the capability is missing.
    QWidget* timers = _gated(_account->buildTimersCard(), models::Capability::editRooms, true, std::nullopt);
    timers->setObjectName(QStringLiteral("room-timers-gate"));
    _sections->addWidget(timers);

    QWidget* patients = _gated(_account->buildPatientsCard(), models::Capability::accountSettings, false, std::nullopt);
    patients->setObjectName(QStringLiteral("patients-gate"));
    _sections->addWidget(patients);

    QWidget* multiple = _gated(_account->buildMultipleCard(), models::Capability::accountSettings, false, std::nullopt);
    multiple->setObjectName(QStringLiteral("multiple-gate"));
    _sections->addWidget(multiple);

    QWidget* staff = _gated(_whosIn->buildCard(), models::Capability::accountSettings, false, std::nullopt);
    staff->setObjectName(QStringLiteral("whos-in-gate"));
    _sections->addWidget(staff);
    // Takes up the spare height, so the cards stay packed at the top.
    _sections->addStretch(1);
}

// The account and staff sections' changed signals lead back here, so their render must not emit
// one, or the redraw would call itself again.
void RoomsTab::refresh() {
    _statesView->render();
    _account->render();
    _whosIn->render();
    emit changed();
}

}  // namespace corvane::screens::setup
