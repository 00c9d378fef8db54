/*
 * Shows the staff register as a card and queues the edits made on it. loadStaffDays() fills
 * _staffDays and the section state, changed() asks the tab to draw, and render() rebuilds the
 * controls from that copy. A click hands saveStaffDaySettings() a function rather than finished
 * values, and _drainStaff() applies the queued functions in click order. The queue is shared with
 * the drain, so the end of the section stops the display but not the writes. After a wait, a
 * coroutine checks its life watch before it touches the section's members again.
 */
#include "screens/setup/rooms/whos_in_section.h"

#include "platform/unawaited_task.h"
#include "screens/setup/rooms/account_card_parts.h"
#include "screens/setup/rooms/add_reason_dialog.h"
#include "screens/setup/rooms/section_body.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_log.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/flow_layout.h"
#include "ui/snack_bar.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

const QString kStaffFailed = QStringLiteral("Who's in today did not save. Check the connection and try again.");
const QList<int> kLunchMinutes = {15, 30, 45, 60};

}  // namespace

WhosInSection::WhosInSection(SetupContext& context, QWidget& host) : QObject(&host), _context(context), _host(host) {}

// Ends the life first, so that a load, dialog or drain still waiting sees it and leaves the
// members alone.
WhosInSection::~WhosInSection() { _life.end(); }

// The body is kept in _staffBody for render() to fill. Its callback loads the register again, and
// does nothing once the section is gone.
QWidget* WhosInSection::buildCard() {
    _staffBody = holderBody(QStringLiteral("whos-in-card"), [self = QPointer<WhosInSection>(this)] {
        if (self) platform::startUnawaited(self->loadStaffDays(), QStringLiteral("whos in section: loadStaffDays"));
    });
    return widgets::sectionCard(
        QStringLiteral("Who's in today"),
        {kSharedLine, QStringLiteral("Shows which staff are in, at lunch, out today or away, on the Floor "
                                     "plan and the List. Tap a staff member for their Today buttons; "
                                     "moving someone into a room marks them in. It is not a time clock "
                                     "and keeps no timesheets.")},
        _staffBody);
}

// Does nothing before buildCard() has made the body. The old controls are cleared on each call,
// and new ones come only when the section is ready and a register was read.
void WhosInSection::render() {
    if (!_staffBody) return;
    _staffBody->setState(_staffDaysSection);
    QVBoxLayout* staff = clearedHolder(_staffBody);
    if (_staffDaysSection == SectionState::ready && _staffDays) staff->addWidget(_buildWhosIn());
}

// Works from a copy of the register, and the callbacks hold the section through a QPointer, so a
// click arriving after its end is ignored.
QWidget* WhosInSection::_buildWhosIn() {
    const models::StaffDays days = *_staffDays;
    QPointer<WhosInSection> self(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new widgets::SetupCheckRow(
        [self](bool on) {
            // The change carries only the switched value. The other settings come from the
            // register it is later applied to, so an edit made on another screen meanwhile is not
            // overwritten with what this card showed.
            if (self)
                self->saveStaffDaySettings([on](const models::StaffDays& d) { return d.copyWith({.enabled = on}); },
                                           onOff(QStringLiteral("Show who's in today"), on));
        },
        QStringLiteral("Off, the Off the plan row lists staff without their day, as before."),
        QStringLiteral("Show who's in today"), days.enabled(), QStringLiteral("whos-in-enabled")));
    column->addWidget(new widgets::SetupCheckRow(
        [self](bool on) {
            if (self)
                self->saveStaffDaySettings([on](const models::StaffDays& d) { return d.copyWith({.announce = on}); },
                                           onOff(QStringLiteral("Announce arrivals"), on));
        },
        QStringLiteral("When someone comes in, every screen gets a signal: \"Maria is in.\""),
        QStringLiteral("Announce arrivals"), days.announce(), QStringLiteral("whos-in-announce")));

    column->addWidget(widgets::themedLabel(QStringLiteral("Lunch length"), ui::TextStyle::body, widgets::TextRole::ink,
                                           box, QFont::Bold));
    // Wraps on a narrow window rather than widening the tab.
    auto* lunchRow = new QWidget(box);
    auto* lunch = new ui::FlowLayout(lunchRow, 10, 10);
    for (int minutes : kLunchMinutes) {
        // A stored length that is not among the four choices leaves every button neutral.
        const bool chosen = minutes == days.lunchMinutes();
        auto* length = fixedButton(
            QStringLiteral("%1 min").arg(minutes), QStringLiteral("whos-in-lunch-%1").arg(minutes), 88,
            chosen ? widgets::CorvStyleFor(ui::goStyle) : widgets::CorvStyleFor(ui::neutralStyle),
            [self, minutes] {
                if (self)
                    self->saveStaffDaySettings(
                        [minutes](const models::StaffDays& d) { return d.copyWith({.lunchMinutes = minutes}); },
                        QStringLiteral("Lunch length: %1 min").arg(minutes));
            },
            lunchRow);
        // Drawn chosen: a screen reader hears which length is.
        length->setSelected(chosen);
        lunch->addWidget(length);
    }
    column->addWidget(lunchRow);

    column->addWidget(widgets::themedLabel(QStringLiteral("Reasons for being away"), ui::TextStyle::body,
                                           widgets::TextRole::ink, box, QFont::Bold));
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    for (const QString& reason : days.reasons()) {
        auto* chip = new SetupChip(reason, false, chips);
        chip->setObjectName(QStringLiteral("away-reason-") + reason);
        chip->setCursor(Qt::ArrowCursor);
        // The last reason gets no delete. withReasonRemoved() checks again on the fresh register,
        // which may hold fewer reasons by then than the card shows.
        if (days.reasons().size() > 1)
            chip->setOnDelete([self, reason] {
                if (self)
                    self->saveStaffDaySettings(
                        [reason](const models::StaffDays& d) { return withReasonRemoved(d, reason); },
                        QStringLiteral("Away reason removed: ") + reason);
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

// Queues the change and starts a drain if none runs. A running drain takes the new change in its
// own loop, so two never write at once.
void WhosInSection::saveStaffDaySettings(std::function<models::StaffDays(const models::StaffDays&)> change,
                                         QString what) {
    // Until the register has been read, a change is dropped here, before it is counted as a user
    // action.
    if (_staffDaysSection != SectionState::ready) return;
    // Started before `what` is moved into the queued change below; the other order would count the
    // action under a moved-from name.
    auto counted = std::make_shared<services::UserAction>(_context.pageService().userActions().start(what));
    _staff->changes << StaffChange{std::move(change), std::move(what), std::move(counted)};
    if (!_staff->saving) startSetupTask(_drainStaff(), QStringLiteral("Who's in"));
}

// Writes the queue until it is empty. Each change ends its user action exactly once, by release()
// or giveUp(), and one that fails does not stop those behind it.
QCoro::Task<void> WhosInSection::_drainStaff() {
    // Held here: the changes are written to their end when setup goes meanwhile.
    const std::shared_ptr<StaffWork> work = _staff;
    if (work->saving) co_return;
    // The watch, the messenger and the service are taken before the first wait, because the
    // section and its context may be gone after it.
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    // Held weakly: the session's service goes with a sign-out or a quit, also while a write waits.
    const QPointer<services::SignalRPageService> service = &_context.pageService();
    // Set before the first co_await. A QCoro task runs at once up to there, so a second click
    // already sees a drain at work.
    work->saving = true;
    while (!work->changes.isEmpty()) {
        // Taken out of the list before any wait, since clicks may append to the list while this
        // change is being written.
        const StaffChange one = work->changes.takeFirst();
        const std::shared_ptr<services::UserAction> counted = one.counted;
        if (!service) {
            qCInfo(lcSetupScreen).noquote() << "the session went: not written:" << one.what;
            counted->giveUp(services::GiveUpReason::sessionClosed);
            continue;
        }
        // The change lands on the register as stored now; without it nothing is written.
        const std::optional<models::StaffDays> read = co_await service->settingsLayouts().staffDaysChecked();
        // Checked again because the QPointer may have become null during the read; a null service
        // also tells a lost session from a refused read.
        if (!service) {
            qCInfo(lcSetupScreen).noquote() << "the session went while the register was read: not written:" << one.what;
            counted->giveUp(services::GiveUpReason::sessionClosed);
            continue;
        }
        if (!read) {
            counted->giveUp(services::GiveUpReason::refused);
            SetupContext::noteOn(messenger, kStaffFailed, ui::kSnackBarDefaultDuration);
            // The card is drawn again from _staffDays, which this change has not touched.
            if (life.alive()) emit changed();
            continue;
        }
        // Applied to the register just read, so two quick clicks add up: the second reads what the
        // first has stored.
        const models::StaffDays next = one.apply(*read);
        // The card shows the new values before the write ends. With the section gone this part is
        // skipped and the write still goes on.
        if (life.alive()) {
            _staffDays = next;
            emit changed();
        }
        const bool ok = co_await service->settingsLayouts().saveStaffDays(counted->pass(), next);
        if (ok) {
            counted->release();
        } else if (!service) {
            // Gone with a sign-out or a quit: no note shows over what came next.
            counted->giveUp(services::GiveUpReason::sessionClosed);
        } else {
            counted->giveUp(services::GiveUpReason::refused);
            SetupContext::noteOn(messenger, kStaffFailed, ui::kSnackBarDefaultDuration);
        }
    }
    // Cleared before the signals, so that staffQuiet() is already true for whoever asks on
    // savingChanged(). It lives in the shared work and is reset even when the section is gone.
    work->saving = false;
    if (!life.alive()) co_return;
    emit changed();
    emit savingChanged();
}

QCoro::Task<void> WhosInSection::addAwayReason() {
    const platform::LifeWatch life = _life.watch();
    if (_staffDaysSection != SectionState::ready) co_return;
    // Held while the dialog is open and closed as soon as it answers, before the life check, so
    // the early return below cannot leave it open.
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<QString> answer = co_await askAwayReason(&_host);
    scope.close();
    if (!life.alive()) co_return;
    // No answer is treated as an empty text, and a reason that cleans to nothing queues no change.
    const QString reason = models::cleanStaffReason(answer.value_or(QString()));
    if (reason.isEmpty()) co_return;
    // The check for a reason already there runs when the change is applied, so it also finds one
    // added elsewhere while the dialog was open.
    saveStaffDaySettings([reason](const models::StaffDays& d) { return withReasonAdded(d, reason); },
                         QStringLiteral("Away reason added: ") + reason);
}

// Reads the register for the first display and for later reloads. The outcome shows in the section
// state; nothing is returned to the caller.
QCoro::Task<void> WhosInSection::loadStaffDays() {
    const platform::LifeWatch life = _life.watch();
    // Only a card in error goes back to loading. A ready card keeps its controls during a reload.
    if (_staffDaysSection == SectionState::error) {
        _staffDaysSection = SectionState::loading;
        emit changed();
    }
    const std::optional<models::StaffDays> days = co_await _context.pageService().settingsLayouts().staffDaysChecked();
    if (!life.alive()) co_return;
    // A failed read does not clear an earlier copy: the section then stays ready with the older
    // values, and turns to error only when no register was ever read.
    if (days) _staffDays = days;
    _staffDaysSection = _staffDays ? SectionState::ready : SectionState::error;
    emit changed();
}

}  // namespace corvane::screens::setup
