#include "screens/setup/rooms/rooms_tab.h"

#include "screens/setup/shell/account_settings_queue.h"

#include "models/rooms/room_state_defaults.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/row_bindings.h"
#include "screens/setup/shell/section_body.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/snack_bar.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/role_gate.h"
#include "widgets/setup/setup_cards.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// Trimmed labels; states whose label is blank are left out of what is written.
QList<models::RoomStateButton> cleaned(const QList<models::RoomStateButton>& states) {
    QList<models::RoomStateButton> out;
    for (const auto& state : states) {
        const QString label = state.label().trimmed();
        if (label.isEmpty()) continue;
        out << models::RoomStateButton(state.id(), label, state.tone(), state.alerts(), state.countdown());
    }
    return out;
}

// A body whose ready page is a plain holder the tab refills.
SectionBody* holderBody(const QString& key, std::function<void()> onRetry) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(holder, kReadError, std::move(onRetry));
    body->setObjectName(key);
    return body;
}

}  // namespace

RoomsTab::RoomsTab(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("setup-rooms"));
    _roomStatesLoop = new SaveLoop([this] { return _writeRoomStates(); }, {}, this);
    _statusListsLoop = new SaveLoop([this] { return _writeStatusLists(); }, {}, this);
    // Off until the account's lists were read.
    _roomStatesLoop->setEnabled(false);
    _statusListsLoop->setEnabled(false);
    _context.addLoop(_roomStatesLoop);
    _context.addLoop(_statusListsLoop);
    connect(_roomStatesLoop, &SaveLoop::runningChanged, this, &RoomsTab::refresh);
    connect(_statusListsLoop, &SaveLoop::runningChanged, this, &RoomsTab::refresh);
    connect(&_context, &SetupContext::valuesChanged, this, &RoomsTab::refresh);
    // This tab reads the account settings; every tab changes them through the one queue.
    connect(&_context.accountSettings(), &AccountSettingsQueue::changed, this, &RoomsTab::_onAccountSettings);
    _context.accountSettings().setReload([self = QPointer<RoomsTab>(this)] {
        if (self) startSetupTask(self->loadRoomTimers(), QStringLiteral("Account settings"));
    });
    _buildSections();
    refresh();
}

RoomsTab::~RoomsTab() = default;

void RoomsTab::setRowBindings(std::unique_ptr<RowBindings> bindings) {
    _rows = std::move(bindings);
    refresh();
}

QList<EditSet> RoomsTab::_columns() const { return _rows ? _rows->columns() : QList<EditSet>(); }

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
    QPointer<RoomsTab> self(this);
    const auto retryTimers = [self] {
        if (self) self->loadRoomTimers();
    };
    _statesSection = new EditableSection({});
    _statesSection->setObjectName(QStringLiteral("setup-room-states"));
    QWidget* states = _gated(_statesSection, models::Capability::editBoard, false, QString());
    states->setObjectName(QStringLiteral("room-states-gate"));
    _sections->addWidget(states);

    _timersBody = holderBody(QStringLiteral("setup-room-timers-body"), retryTimers);
    QWidget* timers =
        _gated(widgets::sectionCard(
                   QStringLiteral("Room timers"),
                   {kSharedLine, QStringLiteral("The lengths a room card offers under Timer. Custom… is always there "
                                                "for anything else.")},
                   _timersBody),
               models::Capability::editRooms, true, std::nullopt);
    timers->setObjectName(QStringLiteral("room-timers-gate"));
    _sections->addWidget(timers);

    _patientsBody = holderBody(QStringLiteral("patients-from-signals-card"), retryTimers);
    QWidget* patientsCard =
        widgets::sectionCard(QStringLiteral("Signals place patients"), {kSharedLine}, _patientsBody);
    if (auto* title = patientsCard->findChild<QLabel*>()) title->setObjectName(QStringLiteral("patients-title"));
    QWidget* patients = _gated(patientsCard, models::Capability::accountSettings, false, std::nullopt);
    patients->setObjectName(QStringLiteral("patients-gate"));
    _sections->addWidget(patients);

    _multipleBody = holderBody(QStringLiteral("multiple-rooms-card"), retryTimers);
    QWidget* multipleCard = widgets::sectionCard(QString(), {kSharedLine}, _multipleBody);
    // This card has no title of its own: its check row names it.
    if (auto* title = multipleCard->findChild<QLabel*>()) title->hide();
    QWidget* multiple = _gated(multipleCard, models::Capability::accountSettings, false, std::nullopt);
    multiple->setObjectName(QStringLiteral("multiple-gate"));
    _sections->addWidget(multiple);

    _staffBody = holderBody(QStringLiteral("whos-in-card"), [self] {
        if (self) self->loadStaffDays();
    });
    QWidget* staff =
        _gated(widgets::sectionCard(
                   QStringLiteral("Who's in today"),
                   {kSharedLine, QStringLiteral("Shows which staff are in, at lunch, out today or away, on the Floor "
                                                "plan and the List. Tap a staff member for their Today buttons; "
                                                "moving someone into a room marks them in. It is not a time clock "
                                                "and keeps no timesheets.")},
                   _staffBody),
               models::Capability::accountSettings, false, std::nullopt);
    staff->setObjectName(QStringLiteral("whos-in-gate"));
    _sections->addWidget(staff);
    _sections->addStretch(1);
}

void RoomsTab::refresh() {
    _refreshStates();
    _refreshAccount();
    emit changed();
}

void RoomsTab::setEditingListId(const QString& id) {
    _editingListId = id;
    refresh();
}

QList<models::RoomStateButton> RoomsTab::editingStates() const {
    if (_editingListId.isEmpty()) return _roomStates;
    for (const auto& list : _context.statusLists())
        if (list.id() == _editingListId) return list.states();
    return {};
}

void RoomsTab::setEditingStates(const QList<models::RoomStateButton>& states) {
    if (!_editingListId.isEmpty()) {
        QList<models::StatusList> lists = _context.statusLists();
        for (auto& list : lists)
            if (list.id() == _editingListId) list = models::StatusList(list.id(), list.name(), states);
        _context.setStatusLists(lists);
        refresh();
        _statusListsLoop->schedule();
        return;
    }
    _roomStates = states;
    refresh();
    _roomStatesLoop->schedule();
}

void RoomsTab::setStatusLists(const QList<models::StatusList>& lists) {
    _context.setStatusLists(lists);
    _statusListsLoop->schedule();
}

QCoro::Task<SaveLoop::PassResult> RoomsTab::_writeRoomStates() {
    QPointer<RoomsTab> self(this);
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    const QList<models::RoomStateButton> list = cleaned(_roomStates);
    // No state left: the account keeps its stored ones.
    if (list.isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    const std::optional<QString> channel = _roomStateChannelId;
    const std::optional<QString> column = _context.roomColumn();
    const bool ok = co_await _context.pageService().settingsLayouts().saveRoomStateList(list, channel, column);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger,
                         QStringLiteral("Room states were not saved. The other screens still have the old buttons; "
                                        "change one again when the connection is back."),
                         ui::kSnackBarDefaultDuration, true);
    co_return self ? SaveLoop::PassResult::failed : SaveLoop::PassResult::nothingToWrite;
}

QCoro::Task<SaveLoop::PassResult> RoomsTab::_writeStatusLists() {
    QPointer<RoomsTab> self(this);
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    QList<models::StatusList> lists;
    for (const auto& list : _context.statusLists())
        lists << models::StatusList(list.id(), list.name(), cleaned(list.states()));
    const bool ok = co_await _context.pageService().settingsLayouts().saveStatusLists(lists);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger,
                         QStringLiteral("Status lists were not saved. The other screens still have the old ones; "
                                        "change one again when the connection is back."),
                         ui::kSnackBarDefaultDuration, true);
    co_return self ? SaveLoop::PassResult::failed : SaveLoop::PassResult::nothingToWrite;
}

QCoro::Task<void> RoomsTab::loadRoomStates() {
    QPointer<RoomsTab> self(this);
    services::SignalRPageService& service = _context.pageService();
    if (_roomStatesSection == SectionState::error) {
        _roomStatesSection = SectionState::loading;
        refresh();
    }
    const std::optional<models::RoomStateConfig> config = co_await service.settingsLayouts().roomStateConfigChecked();
    if (!self) co_return;
    std::optional<QList<models::StatusList>> lists;
    if (config) {
        lists = co_await service.settingsLayouts().statusListsChecked();
        if (!self) co_return;
    }
    if (!config || !lists) {
        // Not read: nothing to show and nothing that may be written back.
        if (!_roomStatesLoaded) {
            _roomStatesSection = SectionState::error;
            _roomStatesLoop->setEnabled(false);
            _statusListsLoop->setEnabled(false);
        }
        refresh();
        co_return;
    }
    // The channels only name the choices; a failed read leaves them unnamed.
    QList<models::ChannelItem> channels;
    try {
        channels = co_await service.layouts().channelItems();
    } catch (...) {
        channels.clear();
    }
    if (!self) co_return;
    _channels = channels;
    _roomStateChannelId = config->channel();
    _context.setRoomColumn(config->roomColumnTitle());
    _roomStates = config->buttons().isEmpty() ? models::defaultRoomStatesFor(ui::AppThemeLookup::of(this).pack())
                                              : config->buttons();
    _context.setStatusLists(*lists);
    const bool listKnown = std::any_of(lists->cbegin(), lists->cend(),
                                       [this](const models::StatusList& l) { return l.id() == _editingListId; });
    if (!_editingListId.isEmpty() && !listKnown) _editingListId.clear();
    _roomStatesLoaded = true;
    _roomStatesSection = SectionState::ready;
    _roomStatesLoop->setEnabled(true);
    _statusListsLoop->setEnabled(true);
    refresh();
}

QCoro::Task<void> RoomsTab::loadRoomTimers() {
    QPointer<RoomsTab> self(this);
    services::SignalRPageService& service = _context.pageService();
    QPointer<AccountSettingsQueue> queue(&_context.accountSettings());
    queue->setLoading();
    std::optional<models::AccountSettings> settings;
    try {
        settings = co_await service.settingsLayouts().accountSettingsChecked();
    } catch (const models::AccountSettingsUnreachable&) {
        settings.reset();
    }
    if (!self || !queue) co_return;
    // The queue tells every tab that shows them, this one included.
    queue->setRead(std::move(settings));
}

QCoro::Task<void> RoomsTab::loadStaffDays() {
    QPointer<RoomsTab> self(this);
    if (_staffDaysSection == SectionState::error) {
        _staffDaysSection = SectionState::loading;
        refresh();
    }
    const std::optional<models::StaffDays> days = co_await _context.pageService().settingsLayouts().staffDaysChecked();
    if (!self) co_return;
    if (days) _staffDays = days;
    _staffDaysSection = _staffDays ? SectionState::ready : SectionState::error;
    refresh();
}

}  // namespace corvane::screens::setup
