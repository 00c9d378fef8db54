// The Rooms tab's account-wide settings: room timers, the two switches of
// signals, and who's in. Every change is read fresh, applied to what was read
// and written, one at a time; a read that does not answer writes nothing.

#include "models/layout/account_settings.h"
#include "models/rooms/room_state_defaults.h"
#include "screens/setup/rooms/add_reason_dialog.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/section_body.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_icons.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/snack_bar.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/rooms/timer_length_dialog.h"
#include "widgets/setup/setup_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

const QString kTimersFailed = QStringLiteral("The timers could not be saved. Try again.");
const QString kStaffFailed = QStringLiteral("Who's in today did not save. Check the connection and try again.");
const QList<int> kLunchMinutes = {15, 30, 45, 60};

// Empties a holder the tab refills; the old content goes after the event that asked.
QVBoxLayout* cleared(SectionBody* body) {
    QWidget* holder = body->ready();
    auto* column = static_cast<QVBoxLayout*>(holder->layout());
    ui::clearLayout(column);
    return column;
}

QWidget* fixedButton(const QString& label, const QString& key, int width, widgets::CorvStyleFor style,
                     std::function<void()> onPressed, QWidget* parent) {
    auto* button = new widgets::CorvButton(label, std::move(style), parent);
    button->setObjectName(key);
    button->setFixedWidth(width);
    button->setFixedHeight(40);
    button->setOnPressed(std::move(onPressed));
    return button;
}

}  // namespace

void RoomsTab::_showAccount(const models::AccountSettings& settings) {
    _roomTimers =
        settings.roomTimers().isEmpty() ? models::AccountSettings::defaultRoomTimers() : settings.roomTimers();
    _pagesPlacePatients = settings.pagesPlacePatients() == true;
    _offerReplies = settings.offerReplies() != false;
    _multipleRooms = settings.multipleRooms() == true;
}

void RoomsTab::_refreshAccount() {
    if (!_timersBody) return;
    const auto theme = ui::AppThemeLookup::of(this);
    const QString plural = models::personNounPlural(theme.pack()).toLower();
    const QString noun = models::personNoun(theme.pack()).toLower();
    QPointer<RoomsTab> self(this);

    _timersBody->setState(_roomTimersSection);
    QVBoxLayout* timers = cleared(_timersBody);
    if (_roomTimersSection == SectionState::ready) timers->addWidget(_buildTimers());

    _patientsBody->setState(_roomTimersSection);
    if (auto* title = findChild<QLabel*>(QStringLiteral("patients-title")))
        title->setText(QStringLiteral("Signals place ") + plural);
    QVBoxLayout* patients = cleared(_patientsBody);
    if (_roomTimersSection == SectionState::ready && _pagesPlacePatients) {
        auto* check = new widgets::RoomCardCheck(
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

    _multipleBody->setState(_roomTimersSection);
    QVBoxLayout* multiple = cleared(_multipleBody);
    if (_roomTimersSection == SectionState::ready && _multipleRooms) {
        auto* check = new widgets::RoomCardCheck(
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

    _staffBody->setState(_staffDaysSection);
    QVBoxLayout* staff = cleared(_staffBody);
    if (_staffDaysSection == SectionState::ready && _staffDays) staff->addWidget(_buildWhosIn());
}

QWidget* RoomsTab::_buildTimers() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<int> lengths = _roomTimers.value_or(models::AccountSettings::defaultRoomTimers());
    QPointer<RoomsTab> self(this);
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    for (int seconds : lengths) {
        auto* chip = new SetupChip(models::roomTimerWords(seconds), false, chips);
        chip->setObjectName(QStringLiteral("room-timer-%1").arg(seconds));
        chip->setCursor(Qt::ArrowCursor);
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

QWidget* RoomsTab::_buildWhosIn() {
    const models::StaffDays days = *_staffDays;
    QPointer<RoomsTab> self(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new widgets::RoomCardCheck(
        [self](bool on) {
            if (self)
                self->saveStaffDaySettings([on](const models::StaffDays& d) { return d.copyWith({.enabled = on}); });
        },
        QStringLiteral("Off, the Off the plan row lists staff without their day, as before."),
        QStringLiteral("Show who's in today"), days.enabled(), QStringLiteral("whos-in-enabled")));
    column->addWidget(new widgets::RoomCardCheck(
        [self](bool on) {
            if (self)
                self->saveStaffDaySettings([on](const models::StaffDays& d) { return d.copyWith({.announce = on}); });
        },
        QStringLiteral("When someone comes in, every screen gets a signal: \"Maria is in.\""),
        QStringLiteral("Announce arrivals"), days.announce(), QStringLiteral("whos-in-announce")));

    column->addWidget(
        widgets::themedLabel(QStringLiteral("Lunch length"), 14, widgets::TextRole::ink, box, QFont::Bold));
    // Wraps on a narrow window rather than widening the tab.
    auto* lunchRow = new QWidget(box);
    auto* lunch = new ui::FlowLayout(lunchRow, 10, 10);
    for (int minutes : kLunchMinutes) {
        const bool chosen = minutes == days.lunchMinutes();
        lunch->addWidget(fixedButton(
            QStringLiteral("%1 min").arg(minutes), QStringLiteral("whos-in-lunch-%1").arg(minutes), 88,
            chosen ? widgets::CorvStyleFor(ui::goStyle) : widgets::CorvStyleFor(ui::neutralStyle),
            [self, minutes] {
                if (self)
                    self->saveStaffDaySettings(
                        [minutes](const models::StaffDays& d) { return d.copyWith({.lunchMinutes = minutes}); });
            },
            lunchRow));
    }
    column->addWidget(lunchRow);

    column->addWidget(
        widgets::themedLabel(QStringLiteral("Reasons for being away"), 14, widgets::TextRole::ink, box, QFont::Bold));
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    for (const QString& reason : days.reasons()) {
        auto* chip = new SetupChip(reason, false, chips);
        chip->setObjectName(QStringLiteral("away-reason-") + reason);
        chip->setCursor(Qt::ArrowCursor);
        if (days.reasons().size() > 1)
            chip->setOnDelete([self, reason] {
                if (self)
                    self->saveStaffDaySettings(
                        [reason](const models::StaffDays& d) { return withReasonRemoved(d, reason); });
            });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(fixedButton(
        QStringLiteral("Add reason"), QStringLiteral("away-reason-add"), 140, ui::neutralStyle,
        [self] {
            if (self) startSetupTask(self->addAwayReason(), QStringLiteral("Add away reason"));
        },
        box));
    return box;
}

// Account settings.

QCoro::Task<void> RoomsTab::addRoomTimer() {
    QPointer<RoomsTab> self(this);
    if (_roomTimersSection != SectionState::ready) co_return;
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const QString title = QStringLiteral("Add a room timer");
    const QString action = QStringLiteral("Add");
    const std::optional<std::chrono::seconds> length = co_await widgets::askTimerLength(this, title, action);
    scope.close();
    if (!self || !length) co_return;
    const int seconds = int(length->count());
    if (_roomTimers && _roomTimers->contains(seconds)) co_return;
    _roomTimers = timersWithAdded(_roomTimers.value_or(QList<int>()), seconds);
    refresh();
    _changeAccount(
        [seconds](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = timersWithAdded(read.roomTimers(), seconds)});
        },
        kTimersFailed);
}

void RoomsTab::removeRoomTimer(int seconds) {
    if (_roomTimersSection != SectionState::ready || !_roomTimers || _roomTimers->size() <= 1) return;
    _roomTimers = timersWithout(*_roomTimers, seconds);
    refresh();
    _changeAccount(
        [seconds](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = timersWithout(read.roomTimers(), seconds)});
        },
        kTimersFailed);
}

void RoomsTab::resetRoomTimers() {
    if (_roomTimersSection != SectionState::ready) return;
    _roomTimers = models::AccountSettings::defaultRoomTimers();
    refresh();
    _changeAccount(
        [](const models::AccountSettings& read) {
            return read.copyWith({.roomTimers = models::AccountSettings::defaultRoomTimers()});
        },
        kTimersFailed);
}

void RoomsTab::savePatientsFromSignals(bool on) {
    if (_roomTimersSection != SectionState::ready) return;
    _pagesPlacePatients = on;
    _changeAccount([on](const models::AccountSettings& read) { return read.copyWith({.pagesPlacePatients = on}); },
                   kSwitchFailed);
}

void RoomsTab::saveMultipleRooms(bool on) {
    if (_roomTimersSection != SectionState::ready) return;
    _multipleRooms = on;
    _changeAccount([on](const models::AccountSettings& read) { return read.copyWith({.multipleRooms = on}); },
                   kSwitchFailed);
}

void RoomsTab::_changeAccount(std::function<models::AccountSettings(const models::AccountSettings&)> apply,
                              const QString& failText) {
    _context.accountSettings().change({std::move(apply), failText});
}

bool RoomsTab::accountQuiet() const { return _context.accountSettings().quiet(); }

void RoomsTab::_onAccountSettings() {
    const AccountSettingsQueue& queue = _context.accountSettings();
    // While changes wait the tab keeps showing them; once quiet, what the account holds.
    if (!queue.quiet()) return;
    if (queue.known()) {
        _showAccount(*queue.known());
        _roomTimersSection = SectionState::ready;
    } else {
        _roomTimersSection = queue.state();
    }
    refresh();
    emit savingChanged();
}

// Who's in.

void RoomsTab::saveStaffDaySettings(std::function<models::StaffDays(const models::StaffDays&)> change) {
    if (_staffDaysSection != SectionState::ready) return;
    _staffChanges << std::move(change);
    if (!_staffSaving) startSetupTask(_drainStaff(), QStringLiteral("Who's in"));
}

QCoro::Task<void> RoomsTab::_drainStaff() {
    if (_staffSaving) co_return;
    QPointer<RoomsTab> self(this);
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    services::SignalRPageService& service = _context.pageService();
    _staffSaving = true;
    while (self && !_staffChanges.isEmpty()) {
        const auto change = _staffChanges.takeFirst();
        // The change lands on the register as stored now; without it nothing is written.
        const std::optional<models::StaffDays> read = co_await service.settingsLayouts().staffDaysChecked();
        if (!self) co_return;
        if (!read) {
            SetupContext::noteOn(messenger, kStaffFailed, ui::kSnackBarDefaultDuration);
            refresh();
            continue;
        }
        const models::StaffDays next = change(*read);
        _staffDays = next;
        refresh();
        const bool ok = co_await service.settingsLayouts().saveStaffDays(next);
        if (!self) co_return;
        if (!ok) SetupContext::noteOn(messenger, kStaffFailed, ui::kSnackBarDefaultDuration);
    }
    _staffSaving = false;
    refresh();
    emit savingChanged();
}

QCoro::Task<void> RoomsTab::addAwayReason() {
    QPointer<RoomsTab> self(this);
    if (_staffDaysSection != SectionState::ready) co_return;
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<QString> answer = co_await askAwayReason(this);
    scope.close();
    if (!self) co_return;
    const QString reason = models::cleanStaffReason(answer.value_or(QString()));
    if (reason.isEmpty()) co_return;
    saveStaffDaySettings([reason](const models::StaffDays& d) { return withReasonAdded(d, reason); });
}

}  // namespace corvane::screens::setup
