/*
 * Turns the offices into JSON and back, and looks up and changes what an account holds.
 * OfficeState::load builds a whole new state through the fromJson functions and swaps it in at the
 * end; toJson writes the same keys, so a reader and its writer must change together. Lookups hand
 * out pointers into the lists, which hold only until that list changes or a load replaces it.
 * Pages go through addPage and forgetPage, which keep the id set and the per-channel counts in
 * step with the list. Board answers are cached as text and depend on Layout::measure being called
 * after a change.
 */
#include "backend/office_state.h"

#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

#include <utility>

namespace corvane::backend {

namespace {

QString isoUtc(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Tries the form with milliseconds first, then the one without. Text that fits neither gives an
// invalid time, which the caller has to check.
QDateTime readIso(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

// A missing or out-of-range sound becomes 1 instead of the nearest bound: 5 stays 5, but 7 gives
// 1. The check is made on 64 bits, before the value is narrowed to int.
int stateSoundId(const Json& j, const char* key) {
    const qint64 v = intOf(j, key).value_or(1);
    return v < 1 || v > 5 ? 1 : static_cast<int>(v);
}

}  // namespace

// The key spellings are mixed, and fromJson looks up exactly these strings; respelling one here
// would make it read back as its default.
Json Channel::toJson() const {
    Json j = Json::object();
    j["ChannelId"] = toStd(id);
    j["Name"] = toStd(name);
    j["Type"] = type;
    j["LayoutId"] = toStd(layoutId);
    j["Active"] = active;
    j["signalSoundReceived"] = signalSound;
    j["emergencySound"] = emergencySound;
    j["signalExpirationInMinutes"] = expiryMinutes;
    j["readOnlySignals"] = readOnlySignals;
    return j;
}

Channel Channel::fromJson(const Json& j) {
    Channel c;
    c.id = textOf(j, "ChannelId");
    c.name = textOf(j, "Name");
    c.type = static_cast<int>(intOf(j, "Type").value_or(5));
    c.layoutId = textOf(j, "LayoutId");
    c.active = boolOf(j, "Active", true);
    c.signalSound = stateSoundId(j, "signalSoundReceived");
    c.emergencySound = stateSoundId(j, "emergencySound");
    // Unlike the sounds, the expiry is moved to the nearest bound: 0 becomes 1 and 9 becomes 5.
    // Clamping before the cast keeps a huge number from wrapping into the range.
    c.expiryMinutes = static_cast<int>(std::clamp<qint64>(intOf(j, "signalExpirationInMinutes").value_or(1), 1, 5));
    c.readOnlySignals = boolOf(j, "readOnlySignals");
    return c;
}

Json Layout::toJson(const QString& accountId) const {
    Json j = Json::object();
    j["LayoutId"] = toStd(id);
    j["AccountId"] = toStd(accountId);
    j["Name"] = toStd(name);
    j["IsDefault"] = isDefault;
    j["HorizontalControlButtons"] = horizontalControlButtons;
    j["ItemSets"] = itemSets;
    return j;
}

Layout Layout::fromJson(const Json& j) {
    Layout l;
    l.id = textOf(j, "LayoutId");
    l.name = textOf(j, "Name");
    l.isDefault = boolOf(j, "IsDefault");
    l.horizontalControlButtons = boolOf(j, "HorizontalControlButtons");
    // Anything but an array leaves the empty default, so itemSets is an array after reading.
    if (j.is_object() && j.contains("ItemSets") && j["ItemSets"].is_array()) l.itemSets = j["ItemSets"];
    // Needed once the name and item sets are in place: without it `bytes` would stay 0 and the
    // board would count for nothing in layoutBytes.
    l.measure();
    return l;
}

// The text is rebuilt when there is none yet or when another account id is asked for, as the id is
// part of it. A change to any written field, isDefault included, shows only after measure() has
// cleared the old text.
QByteArray Layout::answerText(const QString& accountId) const {
    if (_answer.isEmpty() || _answerAccount != accountId) {
        _answer = dumpJson(toJson(accountId));
        _answerAccount = accountId;
    }
    return _answer;
}

// The name counts in UTF-8 bytes, not characters: "Büro" adds 5, not 4. The ids and flags of a
// board are not counted.
qint64 Layout::sizeOf(const QString& name, const Json& itemSets) {
    return name.toUtf8().size() + dumpJson(itemSets).size();
}

Json Device::toJson() const {
    Json j = Json::object();
    j["DeviceId"] = toStd(id);
    j["Name"] = toStd(name);
    j["ConnectionId"] = toStd(connectionId);
    j["LayoutId"] = toStd(layoutId);
    j["ActiveChannelId"] = toStd(activeChannelId);
    j["SelectedChannels"] = jsonList(selected);
    j["AssignedChannels"] = jsonList(assigned);
    j["MuteAllSounds"] = muteAllSounds;
    j["UseDeviceLayout"] = useDeviceLayout;
    j["Telemetry"] = toStd(telemetry);
    // From here on, keys are written only when they hold something; fromJson gives a missing key
    // the same empty, false or zero value.
    if (!ownerLogin.isEmpty()) j["OwnerLogin"] = toStd(ownerLogin);
    if (!keyHash.isEmpty()) j["KeyHash"] = toStd(keyHash);
    if (bound) j["Bound"] = true;
    if (since != 0) j["Since"] = since;
    // As last written: a change of the hour, not of every request.
    if (heardWritten != 0) j["HeardAt"] = heardWritten;
    // The two belong together: a time without the id that replaced the row would mean nothing to
    // Device::stale, which looks at replacedAt only when replacedBy is set.
    if (!replacedBy.isEmpty()) {
        j["ReplacedBy"] = toStd(replacedBy);
        j["ReplacedAt"] = replacedAt;
    }
    return j;
}

Device Device::fromJson(const Json& j) {
    Device d;
    d.id = textOf(j, "DeviceId");
    d.name = textOf(j, "Name");
    d.connectionId = textOf(j, "ConnectionId");
    d.layoutId = textOf(j, "LayoutId");
    d.activeChannelId = textOf(j, "ActiveChannelId");
    d.selected = textListOf(j, "SelectedChannels");
    d.assigned = textListOf(j, "AssignedChannels");
    d.muteAllSounds = boolOf(j, "MuteAllSounds");
    d.useDeviceLayout = boolOf(j, "UseDeviceLayout");
    d.telemetry = textOf(j, "Telemetry");
    d.ownerLogin = textOf(j, "OwnerLogin");
    d.keyHash = textOf(j, "KeyHash");
    // A key hash is enough to count as bound, so a row that has one but no "Bound" entry is still
    // taken for a computer's own.
    d.bound = boolOf(j, "Bound") || !d.keyHash.isEmpty();
    d.since = intOf(j, "Since").value_or(0);
    // Both start from the written time. What was heard after the last write is gone after a
    // reload, so the row can look silent for longer than it was.
    d.heardAt = d.heardWritten = intOf(j, "HeardAt").value_or(0);
    d.replacedBy = textOf(j, "ReplacedBy");
    d.replacedAt = intOf(j, "ReplacedAt").value_or(0);
    return d;
}

Json Signal::toJson() const {
    Json j = Json::object();
    j["signalId"] = toStd(id);
    // The sender's text is kept as it came, beside the parsed time in UTC below, so reading and
    // writing a page does not reshape it.
    j["created"] = toStd(created);
    j["createdAt"] = toStd(isoUtc(createdAt));
    j["receivedAt"] = toStd(isoUtc(receivedAt));
    j["version"] = version;
    j["createdBy"] = toStd(createdBy);
    j["userId"] = toStd(userId);
    j["deviceId"] = toStd(deviceId);
    j["message"] = toStd(message);
    j["composed"] = composed;
    j["channels"] = jsonList(channels);
    Json acksJson = Json::array();
    for (const Ack& a : acks) {
        Json aj = Json::object();
        aj["userId"] = toStd(a.userId);
        aj["deviceId"] = toStd(a.deviceId);
        aj["deviceName"] = toStd(a.deviceName);
        aj["channelId"] = toStd(a.channelId);
        aj["at"] = toStd(isoUtc(a.at));
        if (!a.login.isEmpty()) aj["login"] = toStd(a.login);
        if (a.bound) aj["bound"] = true;
        acksJson.push_back(aj);
    }
    j["acks"] = acksJson;
    return j;
}

Signal Signal::fromJson(const Json& j) {
    Signal s;
    s.id = textOf(j, "signalId");
    s.created = textOf(j, "created");
    s.createdAt = readIso(textOf(j, "createdAt"));
    // A page without a usable "createdAt" takes its time from the sender's text; if that cannot be
    // read either, the time stays invalid, and so does the receipt that falls back on it.
    if (!s.createdAt.isValid()) s.createdAt = readIso(s.created);
    // Older state files kept no receipt: the sender's stamp is the best there is.
    s.receivedAt = readIso(textOf(j, "receivedAt"));
    if (!s.receivedAt.isValid()) s.receivedAt = s.createdAt;
    s.version = static_cast<int>(intOf(j, "version").value_or(1));
    s.createdBy = textOf(j, "createdBy");
    s.userId = textOf(j, "userId");
    s.deviceId = textOf(j, "deviceId");
    s.message = textOf(j, "message");
    if (j.contains("composed") && j["composed"].is_array()) s.composed = j["composed"];
    s.channels = textListOf(j, "channels");
    if (j.contains("acks") && j["acks"].is_array()) {
        for (const auto& aj : j["acks"]) {
            // Filled by position, in the order of Ack's fields. Most of them are strings, so
            // reordering the struct would swap values without a compile error.
            s.acks.append({textOf(aj, "userId"), textOf(aj, "deviceId"), textOf(aj, "deviceName"),
                           textOf(aj, "channelId"), readIso(textOf(aj, "at")), textOf(aj, "login"),
                           boolOf(aj, "bound")});
        }
    }
    return s;
}

// Only the asked address is trimmed here; load trims the stored ones. The status is not looked at,
// so a removed member is found too and callers must check it.
const Membership* Account::member(const QString& email) const {
    for (const auto& m : members)
        if (m.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// Channel ids are compared exactly, unlike device and page ids, which ignore case.
Channel* Account::channel(const QString& id) {
    for (auto& c : channels)
        if (c.id == id) return &c;
    return nullptr;
}

const Channel* Account::firstOfType(int type) const {
    for (const auto& c : channels)
        if (c.type == type) return &c;
    return nullptr;
}

Layout* Account::layout(const QString& id) {
    for (auto& l : layouts)
        if (l.id == id) return &l;
    return nullptr;
}

qint64 Account::layoutBytes() const {
    qint64 total = 0;
    for (const Layout& l : layouts) total += l.bytes;
    return total;
}

QByteArray Account::boardListAnswer() const {
    QList<QByteArray> parts;
    parts.reserve(layouts.size());
    // The 12 bytes are the 10 of the opening text and the 2 of the closing one; each board adds
    // its size and a comma. Boards of 100 and 50 bytes reserve 12 + 101 + 51 = 164, of which 163
    // are used.
    qsizetype size = 12;
    // Without the check for an empty text, an account with no boards would match 0 parts with 0
    // boards before its first answer was ever built.
    bool same = _boardListParts.size() == layouts.size() && !_boardList.isEmpty();
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        parts << layouts[i].answerText(uid);
        size += parts.last().size() + 1;
        // Compares addresses, not contents: an unchanged board returns the same shared buffer, a
        // rebuilt one a new buffer. `same` is tested first, so a list of another length is never
        // indexed.
        same = same && _boardListParts[i].constData() == parts.last().constData();
    }
    if (same) return _boardList;
    // One allocation of the whole answer: growing it board by board copies it again and again.
    QByteArray out;
    out.reserve(size);
    out += "{\"Items\":[";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ',';
        out += parts[i];
    }
    _boardListParts = parts;
    out += "]}";
    _boardList = out;
    return out;
}

// A device that was sending on this channel ends up with no active channel; none is chosen in its
// place. Pages already sent on it stay.
void Account::removeChannel(const QString& id) {
    channels.removeIf([&id](const Channel& c) { return c.id == id; });
    for (Device& d : devices) {
        d.selected.removeAll(id);
        if (d.activeChannelId == id) d.activeChannelId.clear();
    }
}

Device* Account::device(const QString& id) {
    for (auto& d : devices)
        if (d.id.compare(id, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Rows let go are not counted, and the address is not trimmed here.
qsizetype Account::devicesOf(const QString& email) const {
    return std::count_if(devices.begin(), devices.end(),
                         [&email](const Device& d) { return d.ownerLogin.compare(email, Qt::CaseInsensitive) == 0; });
}

// Only builds the row and counts a device use; putting it into `devices` is left to the caller.
Device Account::newDevice(const QString& id, const QString& email, bool bound, qint64 now) {
    Device d;
    d.id = id;
    d.ownerLogin = email;
    d.bound = bound;
    // After every other row, also when several come within one millisecond.
    qint64 newest = 0;
    for (const Device& other : devices) newest = std::max(newest, other.since);
    // With the newest row at 1000 and the clock also at 1000, the new one gets 1001. This also
    // holds the order when the clock has gone back.
    d.since = std::max(now, newest + 1);
    d.heardAt = d.heardWritten = now;
    d.lastUse = ++deviceUses;
    // Types 2 and 3 are the master and emergency channels. An account lacking one simply gets a
    // row without it, and without a master there is no active channel.
    if (const Channel* master = firstOfType(2)) {
        d.selected << master->id;
        d.activeChannelId = master->id;
    }
    if (const Channel* emergency = firstOfType(3)) d.selected << emergency->id;
    return d;
}

// The index must be that of an existing row. The returned row still has its telemetry; only the
// remembered copy loses it.
Device Account::letGoDevice(qsizetype index, qsizetype keep) {
    Device gone = devices.takeAt(index);
    Device kept = gone;
    kept.telemetry.clear();
    // An older remembered row of the same id goes first, so takeLetGo finds the latest one. A
    // `keep` of 0 or less then empties the list, the new row included.
    devicesLetGo.removeIf([&gone](const Device& d) { return d.id.compare(gone.id, Qt::CaseInsensitive) == 0; });
    devicesLetGo << kept;
    while (devicesLetGo.size() > std::max<qsizetype>(keep, 0)) devicesLetGo.removeFirst();
    return gone;
}

// The row leaves the remembered ones, so a caller that wants it back in use must add it to
// `devices` itself.
std::optional<Device> Account::takeLetGo(const QString& id) {
    for (qsizetype i = 0; i < devicesLetGo.size(); ++i)
        if (devicesLetGo.at(i).id.compare(id, Qt::CaseInsensitive) == 0) return devicesLetGo.takeAt(i);
    return std::nullopt;
}

Signal* Account::signal(const QString& id) {
    for (auto& s : pages)
        if (s.id.compare(id, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

void Account::addPage(Signal page) {
    // A page put in place rather than sent (a seed, a test) was received when it says it was made.
    if (!page.receivedAt.isValid()) page.receivedAt = page.createdAt;
    _pageIds.insert(page.id.toCaseFolded());
    for (const QString& channel : page.channels) ++_channelPages[channel];
    // Copied because the page is moved into the list on the next line, while its channels are
    // still needed for the trimming.
    const QStringList channels = page.channels;
    pages.append(std::move(page));
    for (const QString& channel : channels) {
        // The oldest pages come first, so the scan ends early for a busy channel.
        for (qsizetype i = 0; i < pages.size() - 1 && _channelPages.value(channel) > maxPagesPerChannel;) {
            if (pages[i].channels.contains(channel))
                forgetPage(i);
            else
                ++i;
        }
    }
    while (pages.size() > maxPages) forgetPage(0);
}

// The index is brought up to date before the removal, because `gone` refers into the list and is
// no longer valid after it. A channel whose count reaches 0 loses its entry, so the hash holds
// only channels with pages.
void Account::forgetPage(qsizetype index) {
    const Signal& gone = pages[index];
    _pageIds.remove(gone.id.toCaseFolded());
    for (const QString& channel : gone.channels)
        if (--_channelPages[channel] <= 0) _channelPages.remove(channel);
    pages.removeAt(index);
}

void Account::reindexPages() {
    _pageIds.clear();
    _channelPages.clear();
    // The list must be empty before the pages are added again, or they would double. Going through
    // addPage applies the limits too: of 600 pages on one channel, the last 500 in list order
    // remain.
    const QList<Signal> all = std::exchange(pages, {});
    for (const Signal& s : all) addPage(s);
}

QString Account::ownerEmail() const {
    // Compared exactly, which works for "Owner" in a file because load puts roles in lower case.
    for (const auto& m : members)
        if (m.role == u"owner") return m.email;
    return {};
}

Login* OfficeState::login(const QString& email) {
    for (auto& l : logins)
        if (l.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

Account* OfficeState::account(const QString& uid) {
    if (uid.isEmpty()) return nullptr;
    for (auto& a : accounts)
        if (a.uid == uid) return &a;
    return nullptr;
}

QList<Account*> OfficeState::accountsOf(const QString& email) {
    QList<Account*> out;
    for (auto& a : accounts)
        if (const auto* m = a.member(email); m && m->status != u"removed") out << &a;
    return out;
}

const Membership* OfficeState::membership(const QString& email, const QString& accountUid) {
    Account* a = account(accountUid);
    if (!a) return nullptr;
    const Membership* m = a->member(email);
    return m && m->status != u"removed" ? m : nullptr;
}

// Everything is read into `next`, so a failure part way leaves the present state as it was.
// Missing sections are skipped; a root that is no object, a login without an e-mail or an account
// without an id ends the load.
bool OfficeState::load(const Json& root, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!root.is_object()) return fail(QStringLiteral("the seed is not a JSON object"));
    OfficeState next;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (root.contains("logins") && root["logins"].is_array()) {
        for (const auto& lj : root["logins"]) {
            Login l{textOf(lj, "email").trimmed(), textOf(lj, "name"), textOf(lj, "userId"), textOf(lj, "password")};
            if (l.email.isEmpty()) return fail(QStringLiteral("a login without an e-mail"));
            // The new id lasts only if the state is saved: toJson writes it, while reading the
            // same seed again makes another.
            if (l.userId.isEmpty()) l.userId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            next.logins << l;
        }
    }
    if (root.contains("accounts") && root["accounts"].is_array()) {
        for (const auto& aj : root["accounts"]) {
            Account a;
            a.uid = textOf(aj, "accountUid");
            if (a.uid.isEmpty()) return fail(QStringLiteral("an account without an accountUid"));
            a.name = textOf(aj, "name");
            if (aj.contains("members") && aj["members"].is_array())
                for (const auto& mj : aj["members"]) {
                    QString status = textOf(mj, "status");
                    a.members << Membership{textOf(mj, "email").trimmed(), textOf(mj, "role").trimmed().toLower(),
                                            status.isEmpty() ? QStringLiteral("active") : status};
                }
            // The last branch below takes whatever is not named before it, so a key added to this
            // list needs a branch of its own or its entries are read as activity.
            for (const char* key : {"channels", "layouts", "devices", "devicesLetGo", "signals", "activity"}) {
                if (!aj.contains(key) || !aj[key].is_array()) continue;
                for (const auto& e : aj[key]) {
                    if (!e.is_object()) continue;
                    const QString k = QString::fromLatin1(key);
                    if (k == u"channels")
                        a.channels << Channel::fromJson(e);
                    else if (k == u"layouts")
                        a.layouts << Layout::fromJson(e);
                    else if (k == u"devices")
                        a.devices << Device::fromJson(e);
                    else if (k == u"devicesLetGo")
                        a.devicesLetGo << Device::fromJson(e);
                    else if (k == u"signals")
                        a.pages << Signal::fromJson(e);
                    else if (auto event = ActivityEvent::fromJson(e, textOf(e, "device"), textOf(e, "login")))
                        a.activity.add(std::move(*event), ActivityLimits{}, now);
                }
            }
            // The pages were appended directly, past the index. Without this step hasPage would
            // find none of them and the page limits would not apply.
            a.reindexPages();
            const Json lan = aj.value("lanKey", Json::object());
            a.lanKey.keyId = static_cast<int>(intOf(lan, "keyId").value_or(2));
            // Either Base64 alphabet, padding optional.
            QByteArray keyText = textOf(lan, "key").toLatin1();
            // Brings the standard alphabet to the URL one the decoder is told to expect: "ab+/"
            // becomes "ab-_". toJson writes the standard one, so saved files rely on this.
            keyText.replace('+', '-').replace('/', '_');
            a.lanKey.key = QByteArray::fromBase64(keyText, QByteArray::Base64UrlEncoding);
            // A missing key, or one of another length, is replaced by a random one: 8 numbers of 4
            // bytes fill all 32. The key id is kept as read.
            if (a.lanKey.key.size() != 32) {
                a.lanKey.key = QByteArray(32, Qt::Uninitialized);
                QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(a.lanKey.key.data()), 8);
            }
            next.accounts << a;
        }
    }
    if (root.contains("update") && root["update"].is_object())
        next.update = UpdateNotice{textOf(root["update"], "latest"), textOf(root["update"], "minimum")};
    *this = std::move(next);
    return true;
}

// A state read back from this form has logins with empty passwords, as load finds none to read.
Json OfficeState::toJson(bool withActivity) const {
    Json root = Json::object();
    Json loginsJson = Json::array();
    for (const auto& l : logins) {
        Json lj = Json::object();
        lj["email"] = toStd(l.email);
        lj["name"] = toStd(l.name);
        lj["userId"] = toStd(l.userId);
        loginsJson.push_back(lj);
    }
    root["logins"] = loginsJson;
    Json accountsJson = Json::array();
    for (const auto& a : accounts) {
        Json aj = Json::object();
        aj["accountUid"] = toStd(a.uid);
        aj["name"] = toStd(a.name);
        Json members = Json::array();
        for (const auto& m : a.members)
            members.push_back(Json{{"email", toStd(m.email)}, {"role", toStd(m.role)}, {"status", toStd(m.status)}});
        aj["members"] = members;
        aj["lanKey"] = Json{{"keyId", a.lanKey.keyId}, {"key", a.lanKey.key.toBase64().toStdString()}};
        Json channels = Json::array(), layouts = Json::array(), devices = Json::array(), pagesJson = Json::array();
        for (const auto& c : a.channels) channels.push_back(c.toJson());
        // The account id is written into each board for the clients' form; Layout::fromJson does
        // not read it back, since the board's place in the account already tells it.
        for (const auto& l : a.layouts) layouts.push_back(l.toJson(a.uid));
        for (const auto& d : a.devices) devices.push_back(d.toJson());
        for (const auto& s : a.pages) pagesJson.push_back(s.toJson());
        aj["channels"] = channels;
        aj["layouts"] = layouts;
        aj["devices"] = devices;
        if (!a.devicesLetGo.isEmpty()) {
            Json letGo = Json::array();
            for (const auto& d : a.devicesLetGo) letGo.push_back(d.toJson());
            aj["devicesLetGo"] = letGo;
        }
        aj["signals"] = pagesJson;
        if (withActivity) {
            Json activity = Json::array();
            for (const auto& e : a.activity.all()) activity.push_back(e.toJson());
            aj["activity"] = activity;
        }
        accountsJson.push_back(aj);
    }
    root["accounts"] = accountsJson;
    if (update) root["update"] = Json{{"latest", toStd(update->latest)}, {"minimum", toStd(update->minimum)}};
    return root;
}

}  // namespace corvane::backend
