/*
 * Turns single changes to an account into JSON records and replays such records onto the state.
 * Each builder writes the account's uid and a kind beside the changed item; applyRecord finds the
 * account, then branches on the kind, so both sides must agree on the kinds and keys. snapshotOf
 * writes the state as one line and adds the activity as further records of the same form. Records
 * need to be applied in the order they were written, since a later one replaces or removes what an
 * earlier one left.
 */
#include "backend/state_records.h"

namespace corvane::backend {

namespace {

Json recordFor(const Account& account, const char* kind) {
    Json j = Json::object();
    j["account"] = toStd(account.uid);
    j["kind"] = kind;
    return j;
}

template <typename T>
Json listOf(const QList<T>& items) {
    Json out = Json::array();
    for (const T& item : items) out.push_back(item.toJson());
    return out;
}

// Puts the record's item in place of the kept one of its id, or adds it.
template <typename T>
bool keep(const Json& object, QList<T>& list, const std::function<T*(const QString&)>& find, QString* why) {
    // Parsed and checked before the list is touched, so an item without an id leaves the list as
    // it was.
    T item = T::fromJson(object);
    if (item.id.isEmpty()) {
        if (why) *why = QStringLiteral("an item without an id");
        return false;
    }
    if (T* kept = find(item.id))
        *kept = std::move(item);
    else
        list << std::move(item);
    return true;
}

}  // namespace

// Holds the page whole, not just what changed in it, so replay can overwrite the kept page without
// merging.
Json pageRecord(const Account& account, const Signal& page) {
    Json j = recordFor(account, "page");
    j["page"] = page.toJson();
    return j;
}

Json deviceRecord(const Account& account, const Device& device) {
    Json j = recordFor(account, "device");
    j["device"] = device.toJson();
    return j;
}

// The id finds the row at replay; the whole device goes along so it can be remembered as it stood
// when removed.
Json deviceRemovedRecord(const Account& account, const Device& device) {
    Json j = recordFor(account, "deviceRemoved");
    j["deviceId"] = toStd(device.id);
    j["device"] = device.toJson();
    return j;
}

Json channelRecord(const Account& account, const Channel& channel) {
    Json j = recordFor(account, "channel");
    j["channel"] = channel.toJson();
    return j;
}

Json channelDeletedRecord(const Account& account, const QString& channelId) {
    Json j = recordFor(account, "channelDeleted");
    j["channelId"] = toStd(channelId);
    return j;
}

Json layoutRecord(const Account& account, const Layout& layout) {
    Json j = recordFor(account, "layout");
    j["layout"] = layout.toJson(account.uid);
    return j;
}

Json activityRecord(const Account& account, const QList<ActivityEvent>& events) {
    Json j = recordFor(account, "activity");
    j["events"] = listOf(events);
    return j;
}

// Activity is cut into lines of at most 1000 events: 2500 events make lines of 1000, 1000 and 500,
// and an account without events adds none.
QByteArray snapshotOf(const OfficeState& state) {
    constexpr qsizetype eventsPerRecord = 1000;
    QByteArray out = dumpJson(state.toJson(false));
    for (const Account& a : state.accounts) {
        const QList<ActivityEvent> all = a.activity.all();
        for (qsizetype i = 0; i < all.size(); i += eventsPerRecord)
            out += '\n' + dumpJson(activityRecord(a, all.mid(i, eventsPerRecord)));
    }
    return out;
}

// False means the record was not applied, with the reason in why unless that is null. A page,
// device, channel or layout record whose object is missing matches no branch and ends as an
// unknown record.
bool applyRecord(OfficeState& state, const Json& record, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!record.is_object()) return fail(QStringLiteral("not an object"));
    // No record creates an account, so the state must already hold it, from the snapshot for
    // example.
    Account* account = state.account(textOf(record, "account"));
    if (!account) return fail(QStringLiteral("unknown account"));
    const QString kind = textOf(record, "kind");
    const auto listAt = [&record](const char* key) {
        return record.contains(key) && record[key].is_array() ? record[key] : Json::array();
    };
    if (kind == u"page" && record.contains("page") && record["page"].is_object()) {
        Signal page = Signal::fromJson(record["page"]);
        if (page.id.isEmpty()) return fail(QStringLiteral("a page without an id"));
        // Written again after a restart or over a snapshot that has it already: the same page.
        if (Signal* kept = account->signal(page.id))
            *kept = std::move(page);
        else
            account->addPage(std::move(page));
        return true;
    }
    const auto objectAt = [&record](const char* key) {
        return record.contains(key) && record[key].is_object() ? &record[key] : nullptr;
    };
    // A row made under an id let go of before replaces what was remembered of it.
    if (kind == u"device" && objectAt("device")) account->takeLetGo(textOf(*objectAt("device"), "DeviceId"));
    // The type is named explicitly because a lambda cannot be used to deduce the std::function
    // parameter; it converts once T is fixed.
    if (kind == u"device" && objectAt("device"))
        return keep<Device>(
            *objectAt("device"), account->devices, [account](const QString& id) { return account->device(id); }, why);
    if (kind == u"channel" && objectAt("channel"))
        return keep<Channel>(
            *objectAt("channel"), account->channels, [account](const QString& id) { return account->channel(id); },
            why);
    // Ids are matched in any letter case. A device that is not in the list still counts as
    // success, so a removal can be replayed over a state that already lacks it.
    if (kind == u"deviceRemoved") {
        const QString id = textOf(record, "deviceId");
        const auto at = std::find_if(account->devices.cbegin(), account->devices.cend(),
                                     [&id](const Device& d) { return d.id.compare(id, Qt::CaseInsensitive) == 0; });
        // Remembered as let go, as it was when it went (older files name the id only).
        if (at != account->devices.cend()) {
            // Taken as a copy before the erase, which ends the life of the row that the iterator
            // points at.
            Device gone = objectAt("device") ? Device::fromJson(*objectAt("device")) : *at;
            account->devices.erase(at);
            // Put back at the end so that its index is known: letGoDevice is given the last
            // position.
            account->devices << gone;
            account->letGoDevice(account->devices.size() - 1, SetupLimits{}.maxDevicesLetGo);
        }
        return true;
    }
    if (kind == u"channelDeleted") {
        account->removeChannel(textOf(record, "channelId"));
        return true;
    }
    if (kind == u"layout" && objectAt("layout"))
        return keep<Layout>(
            *objectAt("layout"), account->layouts, [account](const QString& id) { return account->layout(id); }, why);
    // Older files wrote the whole setup with every change of it.
    if (kind == u"setup") {
        // All three lists are built first and then replace the account's own outright, with no
        // merging by id. A list that is missing or not an array reads as empty, and so clears what
        // the account had.
        QList<Channel> channels;
        QList<Layout> layouts;
        QList<Device> devices;
        for (const Json& c : listAt("channels")) channels << Channel::fromJson(c);
        for (const Json& l : listAt("layouts")) layouts << Layout::fromJson(l);
        for (const Json& d : listAt("devices")) devices << Device::fromJson(d);
        account->channels = std::move(channels);
        account->layouts = std::move(layouts);
        account->devices = std::move(devices);
        return true;
    }
    if (kind == u"activity") {
        // The clock is read once, at replay, so all events of the record are added against the
        // same moment. An event that does not parse is passed over and the record still succeeds.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const Json& e : listAt("events"))
            if (auto event = ActivityEvent::fromJson(e, textOf(e, "device"), textOf(e, "login")))
                account->activity.add(std::move(*event), ActivityLimits{}, now);
        return true;
    }
    return fail(QStringLiteral("unknown record"));
}

}  // namespace corvane::backend
