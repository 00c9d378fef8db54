#include "screens/setup/rooms/rooms_tab.h"

#include "models/layout/account_settings.h"
#include "models/rooms/room_state_defaults.h"
#include "screens/setup/shell/section_body.h"
#include "screens/setup/shell/setup_cards.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/snack_bar.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"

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

QString countdownWords(const models::RoomStateButton& state) {
    if (!state.countdown()) return state.label();
    return state.label() + QStringLiteral(" (") + models::roomTimerWords(int(state.countdown()->count())) +
           QLatin1Char(')');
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
    _buildSections();
    refresh();
}

void RoomsTab::_buildSections() {
    _sections = new QVBoxLayout(this);
    _sections->setContentsMargins(0, 0, 0, 0);
    _sections->setSpacing(kSectionGap);
    _sections->addWidget(tabScope(QStringLiteral("Changes here apply to every screen on this account. To draw your "
                                                 "floor plan, open the Floor plan view on the main screen and "
                                                 "choose Design."),
                                  this));
    QPointer<RoomsTab> self(this);
    auto* states = new SectionBody(keyedText(QStringLiteral("setup-room-states")), kReadError, [self] {
        if (self) self->loadRoomStates();
    });
    states->setObjectName(QStringLiteral("setup-room-states-body"));
    _roomStatesBody = states;
    _sections->addWidget(sectionCard(QStringLiteral("Room states"), {kSharedLine}, states, this));
    auto* timers = new SectionBody(keyedText(QStringLiteral("setup-room-timers")), kReadError, [self] {
        if (self) self->loadRoomTimers();
    });
    timers->setObjectName(QStringLiteral("setup-room-timers-body"));
    _timersBody = timers;
    _sections->addWidget(sectionCard(QStringLiteral("Room timers"),
                                     {kSharedLine, QStringLiteral("The lengths a room card offers under Timer. "
                                                                  "Custom… is always there for anything else.")},
                                     timers, this));
    auto* staff = new SectionBody(keyedText(QStringLiteral("setup-staff-days")), kReadError, [self] {
        if (self) self->loadStaffDays();
    });
    staff->setObjectName(QStringLiteral("setup-staff-days-body"));
    _staffBody = staff;
    _sections->addWidget(sectionCard(QStringLiteral("Who's in"), {kSharedLine}, staff, this));
    _sections->addStretch(1);
}

void RoomsTab::refresh() {
    auto* states = static_cast<SectionBody*>(_roomStatesBody);
    states->setState(_roomStatesSection);
    QStringList labels;
    for (const auto& state : std::as_const(_roomStates)) labels << countdownWords(state);
    QStringList lists;
    for (const auto& list : _context.statusLists()) lists << list.name();
    QString text = QStringLiteral("States: ") + (labels.isEmpty() ? QStringLiteral("none") : labels.join(", "));
    if (!lists.isEmpty()) text += QStringLiteral("\nLists: ") + lists.join(", ");
    if (_roomStatesLoop->isRunning() || _statusListsLoop->isRunning()) text += QStringLiteral("\nSaving…");
    static_cast<QLabel*>(states->ready())->setText(text);

    auto* timers = static_cast<SectionBody*>(_timersBody);
    timers->setState(_roomTimersSection);
    QStringList lengths;
    for (int seconds : _roomTimers.value_or(QList<int>())) lengths << models::roomTimerWords(seconds);
    static_cast<QLabel*>(timers->ready())->setText(lengths.join(QStringLiteral(", ")));

    auto* staff = static_cast<SectionBody*>(_staffBody);
    staff->setState(_staffDaysSection);
    static_cast<QLabel*>(staff->ready())
        ->setText(_staffDays && _staffDays->enabled() ? QStringLiteral("The staff register is on.")
                                                      : QStringLiteral("The staff register is off."));
    emit changed();
}

void RoomsTab::setEditingListId(const QString& id) {
    _editingListId = id;
    refresh();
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
    const bool ok = co_await _context.pageService().saveRoomStateList(list, channel, column);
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
    const bool ok = co_await _context.pageService().saveStatusLists(lists);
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
    const std::optional<models::RoomStateConfig> config = co_await service.roomStateConfigChecked();
    if (!self) co_return;
    std::optional<QList<models::StatusList>> lists;
    if (config) {
        lists = co_await service.statusListsChecked();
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
    if (_roomTimersSection == SectionState::error) {
        _roomTimersSection = SectionState::loading;
        refresh();
    }
    std::optional<models::AccountSettings> settings;
    try {
        settings = co_await service.accountSettingsChecked();
    } catch (const models::AccountSettingsUnreachable&) {
        settings.reset();
    }
    if (!self) co_return;
    if (!settings) {
        if (!_roomTimers) _roomTimersSection = SectionState::error;
        refresh();
        co_return;
    }
    _roomTimers =
        settings->roomTimers().isEmpty() ? models::AccountSettings::defaultRoomTimers() : settings->roomTimers();
    _pagesPlacePatients = settings->pagesPlacePatients() == true;
    _offerReplies = settings->offerReplies() != false;
    _multipleRooms = settings->multipleRooms() == true;
    _roomTimersSection = SectionState::ready;
    refresh();
    emit offerRepliesLoaded(_offerReplies);
}

QCoro::Task<void> RoomsTab::loadStaffDays() {
    QPointer<RoomsTab> self(this);
    if (_staffDaysSection == SectionState::error) {
        _staffDaysSection = SectionState::loading;
        refresh();
    }
    const std::optional<models::StaffDays> days = co_await _context.pageService().staffDaysChecked();
    if (!self) co_return;
    if (days) _staffDays = days;
    _staffDaysSection = _staffDays ? SectionState::ready : SectionState::error;
    refresh();
}

}  // namespace corvane::screens::setup
