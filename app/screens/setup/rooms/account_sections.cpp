/*
 * Fills three cards of the Rooms tab from the account's settings: the room timers, the switch for
 * placing patients from signals and the one for several rooms in a signal. The members hold the
 * values shown, and render() rebuilds the contents of all three cards from them. A user's change
 * updates its member at once and is queued through _changeAccount() as a function to apply to the
 * settings. The queue's changed() signal leads back to _onAccountSettings(), which takes over the
 * known settings once nothing is waiting. All three cards share one section state, since a single
 * read by loadRoomTimers() serves them all.
 */
#include "screens/setup/rooms/account_sections.h"

#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/setup/rooms/account_card_parts.h"
#include "screens/setup/rooms/section_body.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/rooms/timer_length_dialog.h"
#include "widgets/setup/setup_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// Used for adding, removing and resetting timers; the two switches pass kSwitchFailed instead.
const QString kTimersFailed = QStringLiteral("The timers could not be saved. Try again.");

}  // namespace

// The host is both the QObject parent and the widget used for theme lookups and the timer dialog.
AccountSections::AccountSections(SetupContext& context, QWidget& host)
    : QObject(&host), _context(context), _host(host) {
    // This tab reads the account settings; every tab changes them through the one queue.
    connect(&_context.accountSettings(), &AccountSettingsQueue::changed, this, &AccountSections::_onAccountSettings);
    // The queue keeps this function, so it holds the tab weakly and does nothing once the tab is
    // gone.
    _context.accountSettings().setReload([self = QPointer<AccountSections>(this)] {
        if (self) startSetupTask(self->loadRoomTimers(), QStringLiteral("Account settings"));
    });
}

// Lets a read or a timer dialog that finishes later see that this object is gone.
AccountSections::~AccountSections() { _life.end(); }

// Each card's retry runs the same read, because one result fills all three. The weak pointer
// covers a retry called after the tab was destroyed.
std::function<void()> AccountSections::_retry() {
    return [self = QPointer<AccountSections>(this)] {
        if (self) platform::startUnawaited(self->loadRoomTimers(), QStringLiteral("account sections: loadRoomTimers"));
    };
}

QWidget* AccountSections::buildTimersCard() {
    _timersBody = holderBody(QStringLiteral("setup-room-timers-body"), _retry());
    return widgets::sectionCard(
        QStringLiteral("Room timers"),
        {kSharedLine, QStringLiteral("The lengths a room card offers under Timer. Custom… is always there "
                                     "for anything else.")},
        _timersBody);
}

QWidget* AccountSections::buildPatientsCard() {
    _patientsBody = holderBody(QStringLiteral("patients-from-signals-card"), _retry());
    QWidget* card = widgets::sectionCard(QStringLiteral("Signals place patients"), {kSharedLine}, _patientsBody);
    // The first label found in the card is taken as its title and kept, so render() can put the
    // theme's word for patients into it. It stays null if the card has no label.
    _patientsTitle = card->findChild<QLabel*>();
    if (_patientsTitle) _patientsTitle->setObjectName(QStringLiteral("patients-title"));
    return card;
}

QWidget* AccountSections::buildMultipleCard() {
    _multipleBody = holderBody(QStringLiteral("multiple-rooms-card"), _retry());
    // The card is built with an empty title, and the label made for it is hidden so it takes no
    // room.
    QWidget* card = widgets::sectionCard(QString(), {kSharedLine}, _multipleBody);
    // This card has no title of its own: its check row names it.
    if (auto* title = card->findChild<QLabel*>()) title->hide();
    return card;
}

// Turns stored settings into shown values. An empty timer list shows the defaults. The comparisons
// also settle switches that were never set: "== true" reads them as off, "!= false" as on.
void AccountSections::_showAccount(const models::AccountSettings& settings) {
    _roomTimers =
        settings.roomTimers().isEmpty() ? models::AccountSettings::defaultRoomTimers() : settings.roomTimers();
    _pagesPlacePatients = settings.pagesPlacePatients() == true;
    _offerReplies = settings.offerReplies() != false;
    _multipleRooms = settings.multipleRooms() == true;
}

// Needs all three cards built: only the timers body is tested, and the other two are used without
// a check.
void AccountSections::render() {
    if (!_timersBody) return;
    // The theme's pack decides which words stand for a patient, so title and texts are composed
    // anew on each render.
    const auto theme = ui::AppThemeLookup::of(&_host);
    const QString plural = models::personNounPlural(theme.pack()).toLower();
    const QString noun = models::personNoun(theme.pack()).toLower();
    QPointer<AccountSections> self(this);

    _timersBody->setState(_roomTimersSection);
    // Emptied in every state, so rows from an earlier render do not stay behind while loading or
    // after a failure; refilled only when ready.
    QVBoxLayout* timers = clearedHolder(_timersBody);
    if (_roomTimersSection == SectionState::ready) timers->addWidget(_buildTimers());

    _patientsBody->setState(_roomTimersSection);
    if (_patientsTitle) _patientsTitle->setText(QStringLiteral("Signals place ") + plural);
    QVBoxLayout* patients = clearedHolder(_patientsBody);
    // The optional must hold a value before it is dereferenced below; without one the row is left
    // out.
    if (_roomTimersSection == SectionState::ready && _pagesPlacePatients) {
        auto* check = new widgets::SetupCheckRow(
            [self](bool on) {
                if (self) self->savePatientsFromSignals(on);
            },
            QStringLiteral("Off by default. A \"come get the waiting %1\" signal naming the waiting room adds the "
                           "next numbered %1 there. The screen that answers On My Way takes the one waiting longest, "
                           "as before, and its next such signal naming one other room within 20 minutes puts that %1 "
                           "in the room. Checkout stays by hand. Needs a waiting room: a room named Lobby or Waiting, "
                           "or one marked on the floor plan. With reply buttons off, typing On My Way while the signal "
                           "shows answers it.")
                .arg(noun),
            QStringLiteral("Add and place %1 from signals").arg(plural), *_pagesPlacePatients,
            QStringLiteral("patients-from-signals-check"));
        patients->addWidget(check);
    }

    // Same pattern as the two cards above, with the shared section state.
    _multipleBody->setState(_roomTimersSection);
    QVBoxLayout* multiple = clearedHolder(_multipleBody);
    if (_roomTimersSection == SectionState::ready && _multipleRooms) {
        auto* check = new widgets::SetupCheckRow(
            [self](bool on) {
                if (self) self->saveMultipleRooms(on);
            },
            QStringLiteral("Off by default. Hold a room button to add another room, for example Dr. Needed Room 1 "
                           "Room 2 to send someone to Room 1 and then Room 2. Rooms are sent in the order they were "
                           "picked. A signal naming two rooms shows on both room cards, but does not move anyone on "
                           "the floor plan or place a patient. In the Dynamic layout a Send button appears once two "
                           "rooms are picked."),
            QStringLiteral("More than one room in a signal"), *_multipleRooms, QStringLiteral("multiple-rooms-check"));
        multiple->addWidget(check);
    }
}

// Builds the chips and buttons anew for each render, so the handlers capture the length itself and
// not a position in the list.
QWidget* AccountSections::_buildTimers() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<int> lengths = _roomTimers.value_or(models::AccountSettings::defaultRoomTimers());
    QPointer<AccountSections> self(this);
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    for (int seconds : lengths) {
        auto* chip = new SetupChip(models::roomTimerWords(seconds), false, chips);
        // The length in seconds makes the name, so a five-minute timer is "room-timer-300".
        // addRoomTimer() refuses duplicates, which keeps these names distinct for timers added
        // here.
        chip->setObjectName(QStringLiteral("room-timer-%1").arg(seconds));
        chip->setCursor(Qt::ArrowCursor);
        // The last remaining timer gets no delete mark, matching the check in removeRoomTimer().
        // An empty list could not be kept anyway, as _showAccount() reads it as the defaults.
        if (lengths.size() > 1)
            chip->setOnDelete([self, seconds] {
                if (self) self->removeRoomTimer(seconds);
            });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(fixedButton(
        QStringLiteral("Add timer"), QStringLiteral("room-timer-add"), 140, ui::neutralStyle,
        [self] {
            if (self) startSetupTask(self->addRoomTimer(), QStringLiteral("Add room timer"));
        },
        box));
    // The comparison includes the order, so the button disappears only when the list equals the
    // defaults exactly.
    if (lengths != models::AccountSettings::defaultRoomTimers())
        buttons->addWidget(fixedButton(
            QStringLiteral("Reset to defaults"), QStringLiteral("room-timer-reset"), 160, ui::neutralStyle,
            [self] {
                if (self) self->resetRoomTimers();
            },
            box));
    buttons->addStretch(1);
    column->addSpacing(8);
    column->addLayout(buttons);
    return box;
}

// The section state is tested before the dialog opens, so no length is asked for while the
// settings are loading or failed to load.
QCoro::Task<void> AccountSections::addRoomTimer() {
    const platform::LifeWatch life = _life.watch();
    if (_roomTimersSection != SectionState::ready) co_return;
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const QString title = QStringLiteral("Add a room timer");
    const QString action = QStringLiteral("Add");
    const std::optional<std::chrono::seconds> length = co_await widgets::askTimerLength(&_host, title, action);
    // Closed by hand right after the answer, so the rest of the method, including its early
    // returns, runs with the dialog no longer counted as open.
    scope.close();
    if (!life.alive() || !length) co_return;
    const int seconds = int(length->count());
    // A length that is already listed ends here, without a signal or a queued change.
    if (_roomTimers && _roomTimers->contains(seconds)) co_return;
    // Shown at once, before the save. The queued function repeats the addition on the settings it
    // is given, not on this tab's list, so it does not write back a list that has become old.
    _roomTimers = timersWithAdded(_roomTimers.value_or(QList<int>()), seconds);
    emit changed();
    _changeAccount(
        [seconds](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = timersWithAdded(read.roomTimers(), seconds)});
        },
        kTimersFailed, QStringLiteral("Room timers: add %1 s").arg(seconds));
}

// The size check keeps at least one timer even if a chip's delete handler runs late, after the
// list has shrunk.
void AccountSections::removeRoomTimer(int seconds) {
    if (_roomTimersSection != SectionState::ready || !_roomTimers || _roomTimers->size() <= 1) return;
    _roomTimers = timersWithout(*_roomTimers, seconds);
    emit changed();
    _changeAccount(
        [seconds](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = timersWithout(read.roomTimers(), seconds)});
        },
        kTimersFailed, QStringLiteral("Room timers: remove %1 s").arg(seconds));
}

// Writes the default lengths out as the account's list instead of clearing it.
void AccountSections::resetRoomTimers() {
    if (_roomTimersSection != SectionState::ready) return;
    _roomTimers = models::AccountSettings::defaultRoomTimers();
    emit changed();
    _changeAccount(
        [](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = models::AccountSettings::defaultRoomTimers()});
        },
        kTimersFailed, QStringLiteral("Room timers: back to the defaults"));
}

// The member is set before the save so that a render() in the meantime keeps the user's choice.
// Unlike the timer changes it emits no changed().
void AccountSections::savePatientsFromSignals(bool on) {
    if (_roomTimersSection != SectionState::ready) return;
    _pagesPlacePatients = on;
    _changeAccount([on](const models::AccountSettings& read) { return read.copyWith({.pagesPlacePatients = on}); },
                   kSwitchFailed, onOff(QStringLiteral("Signals place patients"), on));
}

// Works like savePatientsFromSignals(), for its own switch and setting.
void AccountSections::saveMultipleRooms(bool on) {
    if (_roomTimersSection != SectionState::ready) return;
    _multipleRooms = on;
    _changeAccount([on](const models::AccountSettings& read) { return read.copyWith({.multipleRooms = on}); },
                   kSwitchFailed, onOff(QStringLiteral("Several rooms"), on));
}

// The one way from this tab into the queue. The function must work from the settings passed to it,
// the fail text is the message for a save that did not go through, and the last text names the
// change.
void AccountSections::_changeAccount(std::function<models::AccountSettings(const models::AccountSettings&)> apply,
                                     const QString& failText, const QString& what) {
    _context.accountSettings().change({std::move(apply), failText, what});
}

void AccountSections::_onAccountSettings() {
    const AccountSettingsQueue& queue = _context.accountSettings();
    // While changes wait the tab keeps showing them; once quiet, what the account holds.
    if (!queue.quiet()) return;
    // Known settings win over the queue's state: cards that have something to show stay ready.
    // Only without them does the state decide what the bodies display.
    if (queue.known()) {
        _showAccount(*queue.known());
        _roomTimersSection = SectionState::ready;
    } else {
        _roomTimersSection = queue.state();
    }
    // Both signals go out each time the queue falls quiet, even if no value differs.
    emit changed();
    emit savingChanged();
}

bool AccountSections::accountQuiet() const { return _context.accountSettings().quiet(); }

// Reads the settings and hands the result to the queue, without setting this tab's members itself;
// they follow through _onAccountSettings().
QCoro::Task<void> AccountSections::loadRoomTimers() {
    const platform::LifeWatch life = _life.watch();
    services::SignalRPageService& service = _context.pageService();
    // Held weakly across the read, because the queue belongs to the context and may be gone before
    // this coroutine resumes.
    QPointer<AccountSettingsQueue> queue(&_context.accountSettings());
    // Set before the read starts, so the queue is in its loading state while the request runs.
    queue->setLoading();
    std::optional<models::AccountSettings> settings;
    try {
        settings = co_await service.settingsLayouts().accountSettingsChecked();
    } catch (const models::AccountSettingsUnreachable&) {
        // An unreachable account becomes an empty result, which the queue still receives so that
        // loading comes to an end. Other exceptions are not caught here and pass to whoever runs
        // the task.
        settings.reset();
    }
    if (!life.alive() || !queue) co_return;
    // The queue tells every tab that shows them, this one included.
    queue->setRead(std::move(settings));
}

}  // namespace corvane::screens::setup
