/*
 * Fills an account's missing default settings, using keys kept on the device to tell what was done
 * before. An account with no recorded key goes through the full pass: a random delay, a lookup for
 * quick replies and another for room states, creation of whichever layout is missing, then the
 * status lists, and at the end the two keys. An account already recorded goes through the status
 * lists alone, which have a key of their own. An unanswered lookup or a failed key write throws,
 * and the pass that started the work catches it, logs it and lowers its flag.
 */
#include "services/page/settings_seeding.h"

#include "models/board/quick_reply_layout.h"
#include "models/rooms/room_state_layout.h"
#include "services/app/ids.h"
#include "services/device/device_store.h"
#include "services/page/command_service.h"
#include "services/page/page_layouts.h"
#include "services/page/session.h"
#include "services/page/settings_layouts.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace corvane::services {

namespace {

// Stands for any failure of a pass: its key stays unrecorded.
class SeedingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* const kUnreadable = "the account's settings could not be read";

// Turns a failed write on the device into the same exception as an unanswered lookup, so one catch
// per pass handles both and logs the store's own message.
void requireStored(const platform::PrefStatus& status) {
    if (!status) throw SeedingError(status.error().message.toStdString());
}

}  // namespace

// The default generator adds 1 because Qt's bounded() leaves out its upper limit: a maximum of
// 4000 becomes bounded(4001), which yields 0 to 4000. No wait is set here, so the pass starts
// without delay until one is assigned.
SettingsSeeding::SettingsSeeding(PageLink link, SettingsLayouts& settings, PageLayouts& layouts, DeviceStore& prefs)
    : random([](int maxInclusive) { return static_cast<int>(QRandomGenerator::global()->bounded(maxInclusive + 1)); }),
      _link(std::move(link)),
      _settings(settings),
      _layouts(layouts),
      _prefs(prefs) {}

QCoro::Task<void> SettingsSeeding::seedSettingsDefaults(QString patientListName,
                                                        QList<models::RoomStateButton> patientStates,
                                                        QList<models::RoomStateButton> peopleStates,
                                                        QStringList quickReplies,
                                                        QList<models::RoomStateButton> roomStates) {
    const QString account = _link.session.envelopeAccountId();
    const QString device = _link.session.deviceId.value_or(QString());
    // Without a token, an account and a device there is neither a way to ask the backend nor a key
    // to record under, so the call ends without a trace and can be repeated later.
    if (_link.accessToken().isEmpty() || account.isEmpty() || device.isEmpty() || _seedingDefaults) co_return;
    const QString key = DeviceStore::registrationKey(device, account);
    const DeviceStore::Result<QSet<QString>> seeded = co_await _prefs.seededAccounts();
    // A failed read of the device's record counts as not seeded and leads to the full pass, which
    // still creates only the layouts its own lookups find missing.
    if (seeded && seeded.value().contains(key)) {
        co_await _seedNamedListsOnce(key, peopleStates, patientStates, patientListName);
        co_return;
    }
    co_await _seedPass(key, patientListName, patientStates, peopleStates, quickReplies, roomStates);
}

QCoro::Task<void> SettingsSeeding::_seedPass(QString key, QString patientListName,
                                             QList<models::RoomStateButton> patientStates,
                                             QList<models::RoomStateButton> peopleStates, QStringList quickReplies,
                                             QList<models::RoomStateButton> roomStates) {
    // The watch is held in the coroutine's own frame, so it can be asked after a wait during which
    // the object was destroyed. The early returns leave the flag alone because it may no longer
    // exist.
    const platform::LifeWatch life = _link.life;
    _seedingDefaults = true;
    QString failure;
    try {
        // Computers started together draw different delays, so a later one can find the layouts an
        // earlier one created. A draw of 1500 waits 1.5 seconds.
        const int jitter = random ? random(kMaxJitterMs) : 0;
        if (wait) co_await wait(std::chrono::milliseconds(jitter));
        if (!life.alive()) co_return;
        // The app's own upkeep, not a user's action: counted from its first read, so a quit
        // lets it end, and listed with the requests it cut when it did not (the next start
        // seeds again).
        const UserAction counted =
            _link.commands.inFlight().trackPart(QStringLiteral("Default settings for the account"));
        const ActionPass pass = counted.pass();
        if (!quickReplies.isEmpty()) {
            const SettingsKind kind = SettingsKind::quickReplies();
            const SettingsLookup lookup = co_await _settings.lookupSettingsLayout(kind.name, kind.tagWord);
            if (!life.alive()) co_return;
            // An unanswered lookup also carries no layout, so this test must come before the one
            // for a missing layout. Otherwise an outage would look like a new account and defaults
            // would be written.
            if (!lookup.reached) throw SeedingError(kUnreadable);
            if (!lookup.layout) {
                const QList<models::LayoutItemSet> sets{models::quickRepliesItemSet(quickReplies)};
                const QString id = settingsLayoutId(_link.session.envelopeAccountId(), kind.name);
                const bool created = co_await _layouts.createLayout(pass, id, kind.name, sets);
                if (created && life.alive()) {
                    const bool replaced = co_await _layouts.replaceLayoutItemSets(pass, id, sets);
                    Q_UNUSED(replaced);
                    _link.log(QStringLiteral("Seeded %1 default quick replies.").arg(quickReplies.size()));
                }
            }
        }
        if (!life.alive()) co_return;
        // Looked up separately from the quick replies: an account that already has one of the two
        // layouts still gets the other.
        if (!roomStates.isEmpty()) {
            const SettingsKind kind = SettingsKind::roomStates();
            const SettingsLookup lookup = co_await _settings.lookupSettingsLayout(kind.name, kind.tagWord);
            if (!life.alive()) co_return;
            if (!lookup.reached) throw SeedingError(kUnreadable);
            if (!lookup.layout) {
                const QList<models::LayoutItemSet> sets{
                    models::roomStatesItemSet(roomStates, std::nullopt, std::nullopt)};
                const QString id = settingsLayoutId(_link.session.envelopeAccountId(), kind.name);
                const bool created = co_await _layouts.createLayout(pass, id, kind.name, sets);
                if (created && life.alive()) {
                    const bool replaced = co_await _layouts.replaceLayoutItemSets(pass, id, sets);
                    Q_UNUSED(replaced);
                    _link.log(QStringLiteral("Seeded %1 default room states.").arg(roomStates.size()));
                }
            }
        }
        if (!life.alive()) co_return;
        co_await _seedNamedLists(pass, peopleStates, patientStates, patientListName);
        if (!life.alive()) co_return;
        // The keys come last, so a throw above leaves both unrecorded. If this one is stored and
        // the next fails, the following start takes the lists-only path, finds any lists already
        // saved, and records just the missing key.
        const DeviceStore::Status accounts = co_await _prefs.addSeededAccount(key);
        requireStored(accounts);
        if (!life.alive()) co_return;
        const DeviceStore::Status lists = co_await _prefs.addListsSeededAccount(key);
        requireStored(lists);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!life.alive()) co_return;
    // Tested for null rather than empty, so an exception with an empty message is still logged.
    if (!failure.isNull()) _link.log(QStringLiteral("Seeding defaults skipped: %1").arg(failure));
    _seedingDefaults = false;
}

// Shared by both passes. It throws rather than logging, so the calling pass skips recording its
// key when the lists could not be read.
QCoro::Task<void> SettingsSeeding::_seedNamedLists(ActionPass pass, QList<models::RoomStateButton> peopleStates,
                                                   QList<models::RoomStateButton> patientStates,
                                                   QString patientListName) {
    if (peopleStates.isEmpty() && patientStates.isEmpty()) co_return;
    const platform::LifeWatch life = _link.life;
    const std::optional<QList<models::StatusList>> existing = co_await _settings.statusListsChecked();
    if (!life.alive()) co_return;
    if (!existing) throw SeedingError(kUnreadable);
    // A single existing list is enough to stop: an account holding only a People list is not given
    // a Patients list, so a list the user removed does not come back beside the others.
    if (!existing->isEmpty()) co_return;
    // Only the shown name follows the theme; the list's id stays "patients" whatever it is called.
    const QString listName = patientListName.isEmpty() ? QStringLiteral("Patients") : patientListName;
    QList<models::StatusList> lists;
    if (!peopleStates.isEmpty())
        lists.append(models::StatusList(QStringLiteral("people"), QStringLiteral("People"), peopleStates));
    if (!patientStates.isEmpty()) lists.append(models::StatusList(QStringLiteral("patients"), listName, patientStates));
    const bool saved = co_await _settings.saveStatusLists(std::move(pass), lists);
    if (saved && life.alive()) _link.log(QStringLiteral("Seeded the People and %1 status lists.").arg(listName));
}

QCoro::Task<void> SettingsSeeding::_seedNamedListsOnce(QString key, QList<models::RoomStateButton> peopleStates,
                                                       QList<models::RoomStateButton> patientStates,
                                                       QString patientListName) {
    // Tested again after the read below, because that read can suspend. Two calls may both pass
    // here; the first to resume raises the flag and the second then stops at the repeated test.
    if (_seedingLists) co_return;
    const DeviceStore::Result<QSet<QString>> done = co_await _prefs.listsSeededAccounts();
    if (done && done.value().contains(key)) co_return;
    if (_seedingLists) co_return;
    const platform::LifeWatch life = _link.life;
    _seedingLists = true;
    QString failure;
    try {
        const UserAction counted = _link.commands.inFlight().trackPart(QStringLiteral("Default status lists"));
        co_await _seedNamedLists(counted.pass(), peopleStates, patientStates, patientListName);
        if (!life.alive()) co_return;
        const DeviceStore::Status stored = co_await _prefs.addListsSeededAccount(key);
        requireStored(stored);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!life.alive()) co_return;
    if (!failure.isNull()) _link.log(QStringLiteral("Seeding the status lists skipped: %1").arg(failure));
    // Lowered after a failure as well, so a later call on the same object can try again.
    _seedingLists = false;
}

}  // namespace corvane::services
