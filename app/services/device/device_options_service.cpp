/*
 * Holds the device options as one model in memory and keeps it in step with the preference store.
 * Tables pair each bool, real and text size field with the DeviceStore methods that read and write
 * it; the sound pack goes through SoundStore. load() fills a fresh model from the tables and
 * adopts it in one step, while set() adopts the new value first and then starts the write. Both go
 * through _adopt(), which announces only real differences. Since the service can be destroyed
 * while a load waits, load() checks a life watch before it reads on or touches a member.
 */
#include "services/device/device_options_service.h"

#include "services/device/device_store.h"
#include "services/device/pack_stores.h"

#include <cstddef>

namespace corvane::services {

namespace {

using models::DeviceOptions;
using platform::PrefStatus;

// A pointer to a DeviceStore getter that answers a plain value, with failures already replaced by
// a default. Getters that answer a Result or an optional do not fit this type.
template <typename T>
using OptionRead = QCoro::Task<T> (DeviceStore::*)();
template <typename T>
using OptionWrite = QCoro::Task<PrefStatus> (DeviceStore::*)(T);

// Where each option is kept: the store's guarded read (its default on a failure)
// and its write. A new option is one field of the model and one row here.
template <typename T>
struct OptionRow {
    // The member pointer is both the place to fill and the key by which writerOf() finds the row.
    T DeviceOptions::*field;
    OptionRead<T> read;  // null: read on its own in load()
    OptionWrite<T> write;
};

// The compiler checks only the types in a row, so a getter or setter of another bool option would
// go unnoticed and store the choice under the wrong key. simpleMode has no getter here because
// DeviceStore::simpleMode() answers an optional, which load() settles.
const OptionRow<bool> kFlagOptions[] = {
    {&DeviceOptions::emergencyHidden, &DeviceStore::emergencyButtonHidden, &DeviceStore::setEmergencyButtonHidden},
    {&DeviceOptions::channelSwitcherHidden, &DeviceStore::channelSwitcherHidden,
     &DeviceStore::setChannelSwitcherHidden},
    {&DeviceOptions::roomCardShowLastSignal, &DeviceStore::roomCardShowLastSignal,
     &DeviceStore::setRoomCardShowLastSignal},
    {&DeviceOptions::roomCardsOnMain, &DeviceStore::roomCardsOnMain, &DeviceStore::setRoomCardsOnMain},
    {&DeviceOptions::quickRepliesShown, &DeviceStore::quickRepliesShown, &DeviceStore::setQuickRepliesShown},
    {&DeviceOptions::roomCardTimerFill, &DeviceStore::roomCardTimerFill, &DeviceStore::setRoomCardTimerFill},
    {&DeviceOptions::simpleMode, nullptr, &DeviceStore::setSimpleMode},
    {&DeviceOptions::screenAwake, &DeviceStore::screenAwake, &DeviceStore::setScreenAwake},
    {&DeviceOptions::notificationShowMessage, &DeviceStore::notificationShowMessage,
     &DeviceStore::setNotificationShowMessage},
    {&DeviceOptions::alertSoundMuted, &DeviceStore::alertSoundMuted, &DeviceStore::setAlertSoundMuted},
    {&DeviceOptions::alertRepeat, &DeviceStore::alertRepeat, &DeviceStore::setAlertRepeat},
    {&DeviceOptions::bringToFront, &DeviceStore::bringToFrontOnSignal, &DeviceStore::setBringToFrontOnSignal},
    {&DeviceOptions::miniAfterSend, &DeviceStore::miniAfterSend, &DeviceStore::setMiniAfterSend},
    {&DeviceOptions::buttonSoundsOnly, &DeviceStore::buttonSoundsOnly, &DeviceStore::setButtonSoundsOnly},
    {&DeviceOptions::historyPaneShown, &DeviceStore::historyPaneShown, &DeviceStore::setHistoryPaneShown},
    {&DeviceOptions::roomsFloorPlanView, &DeviceStore::roomsFloorPlanView, &DeviceStore::setRoomsFloorPlanView},
};

const OptionRow<double> kRealOptions[] = {
    {&DeviceOptions::alertVolume, &DeviceStore::alertVolume, &DeviceStore::setAlertVolume},
    {&DeviceOptions::historyPaneWidth, &DeviceStore::historyPaneWidth, &DeviceStore::setHistoryPaneWidth},
};

const OptionRow<models::StripTextSize> kSizeOptions[] = {
    {&DeviceOptions::stripTextSize, &DeviceStore::recentStripTextSize, &DeviceStore::setRecentStripTextSize},
};

// Finds a field's writer by comparing member pointers, with the array size deduced from the table.
// Null means the field has no row, which storeOption() turns into an error.
template <typename T, std::size_t N>
OptionWrite<T> writerOf(const OptionRow<T> (&rows)[N], T DeviceOptions::*field) {
    for (const OptionRow<T>& row : rows)
        if (row.field == field) return row.write;
    return nullptr;
}

// Stops when the service went: the preferences it reads may have gone with it (a quit).
template <typename T, std::size_t N>
QCoro::Task<void> readInto(platform::LifeWatch life, DeviceStore& store, const OptionRow<T> (&rows)[N],
                           DeviceOptions& into) {
    for (const OptionRow<T>& row : rows) {
        // Rows without a getter keep the value the model already has.
        if (!row.read) continue;
        // Tested before each row, as the wait of the row before may have outlasted the service.
        if (!life.alive()) co_return;
        const T value = co_await (store.*row.read)();
        into.*row.field = value;
    }
}

// A plain function: its arguments live in the coroutine's frame, whatever happens to the service.
template <typename T>
QCoro::Task<PrefStatus> storeOption(platform::PreferenceStore* prefs, OptionWrite<T> write, T value) {
    if (!write) co_return PrefStatus(platform::PreferenceError{QStringLiteral("Not a stored device option")});
    // The store object lives in this coroutine's frame and the write is awaited here, so it stays
    // valid until the write is done.
    DeviceStore store(*prefs);
    const PrefStatus status = co_await (store.*write)(value);
    co_return status;
}

// The counterpart of storeOption() for the sound pack, which SoundStore keeps; it too holds its
// own copies of the arguments.
QCoro::Task<PrefStatus> storeSoundPack(platform::PreferenceStore* prefs, models::SoundPack pack) {
    SoundStore store(*prefs);
    const PrefStatus status = co_await store.setPack(pack);
    co_return status;
}

}  // namespace

DeviceOptionsService::DeviceOptionsService(platform::PreferenceStore& prefs, QObject* parent)
    : QObject(parent), _prefs(&prefs) {
    setObjectName(QStringLiteral("deviceOptions"));
}

// Ending the life token is what makes the watches held by a waiting load() report that the service
// is gone.
DeviceOptionsService::~DeviceOptionsService() { _life.end(); }

void DeviceOptionsService::_adopt(const DeviceOptions& next) {
    // Without this test a reload that finds the same values would make every listener refresh.
    if (next == _options) return;
    _options = next;
    emit changed();
}

QCoro::Task<void> DeviceOptionsService::load() {
    // The watch and the pointer to the preferences are copied into the frame before the first
    // wait, because members must not be touched once the service is gone.
    const platform::LifeWatch life = _life.watch();
    platform::PreferenceStore* prefs = _prefs;
    DeviceStore store(*prefs);
    // Values are gathered in a separate model, so listeners never see a half-read one and get at
    // most one changed() for a load. A load cut short drops it.
    DeviceOptions next;
    co_await readInto(life, store, kFlagOptions, next);
    co_await readInto(life, store, kRealOptions, next);
    co_await readInto(life, store, kSizeOptions, next);
    // The preferences go with the run, after the service: nothing is read once it went.
    if (!life.alive()) co_return;
    // Not yet settled counts as off; the main screen settles it.
    const std::optional<bool> simple = co_await store.simpleMode();
    next.simpleMode = simple.value_or(false);
    if (!life.alive()) co_return;
    SoundStore sounds(*prefs);
    next.soundPack = co_await sounds.pack();
    if (!life.alive()) co_return;
    // The flag is set before _adopt(), so a slot run by changed() already finds loaded() true.
    // firstLoaded() follows even when the stored options equal the defaults and changed() stayed
    // silent.
    const bool first = !_loaded;
    _loaded = true;
    _adopt(next);
    if (first) emit firstLoaded();
}

// Not a coroutine itself: the model changes and changed() goes out before the write starts, and
// the task returned belongs to storeOption(), which does not use the service. A failed write is
// reported by that task and does not take the shown value back.
QCoro::Task<PrefStatus> DeviceOptionsService::set(bool DeviceOptions::*field, bool value) {
    DeviceOptions next = _options;
    next.*field = value;
    _adopt(next);
    return storeOption(_prefs, writerOf(kFlagOptions, field), value);
}

QCoro::Task<PrefStatus> DeviceOptionsService::set(double DeviceOptions::*field, double value) {
    DeviceOptions next = _options;
    next.*field = value;
    _adopt(next);
    return storeOption(_prefs, writerOf(kRealOptions, field), value);
}

// The type of the member pointer picks the overload, and with it the table that is searched for
// the writer.
QCoro::Task<PrefStatus> DeviceOptionsService::set(models::StripTextSize DeviceOptions::*field,
                                                  models::StripTextSize value) {
    DeviceOptions next = _options;
    next.*field = value;
    _adopt(next);
    return storeOption(_prefs, writerOf(kSizeOptions, field), value);
}

// No table is searched here: the value goes to SoundStore, whichever field was named.
QCoro::Task<PrefStatus> DeviceOptionsService::set(models::SoundPack DeviceOptions::*field, models::SoundPack value) {
    DeviceOptions next = _options;
    next.*field = value;
    _adopt(next);
    return storeSoundPack(_prefs, value);
}

}  // namespace corvane::services
