/*
 * Takes one JSON command per HTTP request, checks it, changes the account in memory, pushes the
 * change to the account and, when persisting, hands on a record of what changed. The order in
 * handle matters: authentication, size, parsing, account, checkCaller, apply, and last recordOf,
 * which finds the changed object again from the command's body. An empty Result means success
 * throughout, while one holding a response is the refusal sent back. Commands about a device share
 * ensureDevice, which counts on checkCaller having settled who holds it.
 */
#include "backend/command_handler.h"

#include "backend/device_handover.h"
#include "backend/staff_register.h"
#include "backend/state_records.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <tuple>

Q_LOGGING_CATEGORY(lcBackendCommand, "corvane.backend.command")

namespace corvane::backend {

namespace {

std::optional<HttpResponse> bad(const QString& reason) { return HttpResponse::error(400, reason); }

// A time that neither format reads becomes the current one, so a page has a valid createdAt
// whatever the client sent. The text itself is kept unchanged beside it.
QDateTime readCreated(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime::currentDateTimeUtc();
}

// Sound ids run from 1 to 5; anything else is the first sound, as the channel reader has it.
int soundId(const Json& body, const char* key) {
    const qint64 v = intOf(body, key).value_or(1);
    return v < 1 || v > 5 ? 1 : static_cast<int>(v);
}

// Characters as a reader counts them: a pair of UTF-16 surrogates is one.
qsizetype codePoints(const QString& text) {
    // A character outside the basic plane has size 2 and one low surrogate, so it counts as 1.
    // Combining marks still count on their own.
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// checkCaller keeps these commands to owners and admins. A new setup command must be listed here
// as well as in apply, or plain members can send it.
bool isSetupCommand(const QString& name) {
    for (const char* setup : {"CreateLayout", "ReplaceLayoutItemSets", "AssignLayoutToChannel", "CreateChannel",
                              "RenameChannel", "DeleteChannel", "SetChannelPreferences"})
        if (name == QLatin1String(setup)) return true;
    return false;
}

QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Copies four known keys and drops the rest, so extra data from a client is neither stored nor
// pushed. Entries that are not objects are skipped, and a value that is not a list gives an empty
// one.
Json composedItems(const Json& list) {
    Json out = Json::array();
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        Json o = Json::object();
        o["SortOrder"] = intOf(item, "SortOrder").value_or(0);
        o["Value"] = toStd(textOf(item, "Value"));
        o["Sound"] = toStd(textOf(item, "Sound"));
        o["Tag"] = toStd(textOf(item, "Tag"));
        out.push_back(o);
    }
    return out;
}

// Each entry repeats the page's id. The login and the bound flag kept with an acknowledgement are
// for counting shares and stay out of the message.
Json ackEntries(const Signal& s) {
    Json out = Json::array();
    for (const Ack& a : s.acks) {
        Json o = Json::object();
        o["SignalId"] = toStd(s.id);
        o["ChannelId"] = toStd(a.channelId);
        o["UserId"] = toStd(a.userId);
        o["DeviceId"] = toStd(a.deviceId);
        out.push_back(o);
    }
    return out;
}

}  // namespace

// Id and SignalId both carry the page's id, so pushing the same page twice gives the same Id.
// Version and the acknowledgements come from the page as it stands at the call.
Json CommandHandler::broadcastMessage(const Account& account, const Signal& s) {
    Json m = Json::object();
    m["Id"] = toStd(s.id);
    m["MessageName"] = "NotifySignalBroadcasted";
    m["OriginAccountId"] = toStd(account.uid);
    m["OriginTenantId"] = defaultTenant;
    m["OriginDeviceId"] = toStd(s.deviceId);
    m["Created"] = toStd(s.created);
    m["Version"] = s.version;
    m["SignalId"] = toStd(s.id);
    m["CreatedByUser"] = toStd(s.createdBy);
    m["CreatedOnDevice"] = toStd(s.deviceId);
    m["Message"] = toStd(s.message);
    m["ComposedMessage"] = s.composed;
    m["Channels"] = jsonList(s.channels);
    m["Acknowledgments"] = ackEntries(s);
    // Beyond the wire's keys: when this backend received the page, on its own clock.
    m["Received"] = toStd(s.receivedAt.toUTC().toString(Qt::ISODateWithMs));
    return m;
}

// DeviceId is a hash of the device's id with the account and tenant, while OriginDeviceId is the
// plain id; the two never stand in for each other.
Json CommandHandler::deviceMessage(const char* name, const Account& account, const Device& d) {
    // An account without a channel of the type gives an empty string, so the key is still there.
    auto idOfType = [&account](int type) {
        const Channel* c = account.firstOfType(type);
        return c ? toStd(c->id) : std::string();
    };
    Json m = Json::object();
    m["MessageName"] = name;
    m["OriginAccountId"] = toStd(account.uid);
    m["OriginTenantId"] = defaultTenant;
    m["DeviceId"] = toStd(deviceSelfHash(d.id, account.uid, QString::fromLatin1(defaultTenant)));
    m["OriginDeviceId"] = toStd(d.id);
    m["Name"] = toStd(d.name);
    m["SelectedChannels"] = jsonList(d.selected);
    m["AssignedChannels"] = jsonList(d.assigned);
    m["ActiveChannelId"] = toStd(d.activeChannelId);
    m["EmergencyChannelId"] = idOfType(3);
    m["MasterChannelId"] = idOfType(2);
    m["AccountChannelId"] = idOfType(1);
    return m;
}

HttpResponse CommandHandler::handle(const HttpRequest& request) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(request, &refusal);
    if (!caller) return refusal;
    // Checked before parsing, so an oversized body costs no JSON work.
    if (request.body.size() > maxCommandBytes)
        return HttpResponse::error(413, QStringLiteral("command too large: at most %1 bytes").arg(maxCommandBytes));
    auto body = jsonObjectBody(request, &refusal);
    if (!body) return refusal;
    Command c;
    c.body = std::move(*body);
    const QString name = textOf(c.body, "MessageName");
    c.caller = *caller;
    c.account = _ctx.accountFor(*caller, textOf(c.body, "AccountId"), &refusal);
    if (!c.account) return refusal;
    c.deviceId = textOf(c.body, "DeviceId");
    c.userId = textOf(c.body, "UserId");
    // A command that names no user acts as the login's own user, and one without a time gets the
    // server's, so the handlers find both filled in.
    if (c.userId.isEmpty()) c.userId = caller->login->userId;
    c.created = textOf(c.body, "Created");
    if (c.created.isEmpty()) c.created = nowIso();

    // apply runs only when checkCaller had nothing to refuse; the same variable then holds the
    // handler's answer.
    Result result = checkCaller(name, c);
    if (!result) result = apply(name, c);
    if (result) {
        qCInfo(lcBackendCommand) << "refused" << name << result->status;
        return *result;
    }
    qCInfo(lcBackendCommand) << "applied" << name << "for account" << c.account->uid;
    // The record is taken after the change, since it describes the new state. A command that
    // succeeded without changing anything may give none, and the answer is 200 all the same.
    if (_ctx.persisting)
        if (const auto record = recordOf(name, c)) _ctx.changed(*record);
    return HttpResponse::json(200, "{}");
}

// Names match exactly, case included. A new command also needs its branch in recordOf, where a
// name not listed falls through to the channel lookup and its change would go unrecorded or be
// recorded as a channel's.
CommandHandler::Result CommandHandler::apply(const QString& name, const Command& c) {
    if (name == u"BroadcastSignal") return broadcastSignal(c);
    if (name == u"AcknowledgeSignal") return acknowledgeSignal(c);
    if (name == u"RegisterDevice") return registerDevice(c, false);
    if (name == u"SignInDevice") return registerDevice(c, true);
    if (name == u"LogMessage") return logMessage(c);
    if (name == u"SelectDeviceChannels") return selectDeviceChannels(c);
    if (name == u"SetActiveChannel") return setActiveChannel(c);
    if (name == u"CreateLayout") return createLayout(c);
    if (name == u"ReplaceLayoutItemSets") return replaceLayoutItemSets(c);
    if (name == u"AssignLayoutToChannel") return assignLayoutToChannel(c);
    if (name == u"CreateChannel") return createChannel(c);
    if (name == u"RenameChannel") return renameChannel(c);
    if (name == u"DeleteChannel") return deleteChannel(c);
    if (name == u"SetChannelPreferences") return setChannelPreferences(c);
    if (name == u"SetDevicePreferences") return setDevicePreferences(c);
    return bad(name.isEmpty() ? QStringLiteral("MessageName missing") : QStringLiteral("unknown command"));
}

// Looks the changed object up again rather than having each handler return it, so its lookups must
// read the same body keys, trimmed the same way, as the handlers do. Finding nothing gives no
// record.
std::optional<Json> CommandHandler::recordOf(const QString& name, const Command& c) {
    Account& account = *c.account;
    if (name == u"BroadcastSignal" || name == u"AcknowledgeSignal") {
        // A new page is the newest kept; a repeated one changed nothing.
        const QString id = textOf(c.body, "SignalId").trimmed();
        const Signal* page = nullptr;
        if (name == u"AcknowledgeSignal")
            page = account.signal(id);
        else if (!account.pages.isEmpty() && account.pages.last().id == id)
            page = &account.pages.last();
        return page ? std::optional(pageRecord(account, *page)) : std::nullopt;
    }
    for (const char* deviceCommand : {"RegisterDevice", "SignInDevice", "LogMessage", "SelectDeviceChannels",
                                      "SetActiveChannel", "SetDevicePreferences"}) {
        if (name != QLatin1String(deviceCommand)) continue;
        const Device* device = account.device(c.deviceId);
        return device ? std::optional(deviceRecord(account, *device)) : std::nullopt;
    }
    // Only what the command changed: a setup command costs the size of its change.
    if (name == u"CreateLayout" || name == u"ReplaceLayoutItemSets") {
        const QString id = textOf(c.body, "LayoutId");
        // createLayout stores the id trimmed, while replaceLayoutItemSets looks it up as sent;
        // each is followed here, or a new board sent as " b1 " would not be found.
        const Layout* layout = account.layout(name == u"CreateLayout" ? id.trimmed() : id);
        return layout ? std::optional(layoutRecord(account, *layout)) : std::nullopt;
    }
    const QString channelId = textOf(c.body, "ChannelId");
    // The channel is already gone by now, so its record is built from the id alone and must come
    // before the lookup below.
    if (name == u"DeleteChannel") return channelDeletedRecord(account, channelId);
    const Channel* channel = account.channel(channelId);
    return channel ? std::optional(channelRecord(account, *channel)) : std::nullopt;
}

// Runs before any handler and changes nothing. It settles the role first, then the length of the
// ids every command shares, then whether the token and the login may act for the device.
CommandHandler::Result CommandHandler::checkCaller(const QString& name, const Command& c) const {
    const SetupLimits& limits = _ctx.setupLimits;
    // A member sends and acknowledges pages and sets up its own device, nothing of the office's.
    const QString role = c.account->member(c.caller.login->email)->role;
    if (isSetupCommand(name) && role != u"owner" && role != u"admin") {
        // The staff register board is the one exception: a member may create or refill it, but not
        // make it the default board.
        if (!isStaffRegisterWrite(name, c)) return HttpResponse::error(403, QStringLiteral("owners and admins only"));
        // Every device reads the register: a member's write holds nothing but the register.
        const bool create = name == u"CreateLayout";
        if (create && boolOf(c.body, "IsDefault"))
            return HttpResponse::error(403, QStringLiteral("owners and admins only"));
        const Json none = Json::array();
        const char* key = create ? "ItemSets" : "LayoutItemSets";
        // Missing item sets are judged as an empty list, so the same check runs whether or not the
        // key was sent.
        if (auto refusal = staffRegisterRefusal(staffRegisterBoard, c.body.contains(key) ? c.body.at(key) : none))
            return refusal;
    }
    if (auto refusal = tooLong(c.deviceId, limits.maxIdChars, "DeviceId")) return refusal;
    if (auto refusal = tooLong(c.userId, limits.maxIdChars, "UserId")) return refusal;
    if (auto refusal = tooLong(c.created, limits.maxCreatedChars, "Created")) return refusal;
    // A command acts for the device its token was issued to; with a token bound to none, for
    // a device of the same login (or a new one).
    const QString& bound = c.caller.claims.deviceId;
    // The comparison is skipped when either side is empty: a token bound to no device, or a
    // command that names none. Case is ignored, so a token for "PC-1" may send "pc-1".
    if (!bound.isEmpty() && !c.deviceId.isEmpty() && c.deviceId.compare(bound, Qt::CaseInsensitive) != 0)
        return HttpResponse::error(403, QStringLiteral("the token belongs to another device"));
    // A computer is acted for by the login holding it only: one that passed to another login is
    // no longer this one's, even with a token of it, and one let go is taken by a sign-in at it,
    // never by a command.
    const Device* device = c.account->device(c.deviceId);
    // A device the account does not know passes, since ensureDevice may add it later.
    if (device && device->ownerLogin.compare(c.caller.login->email, Qt::CaseInsensitive) != 0)
        return HttpResponse::error(403, QStringLiteral("the device belongs to another login"));
    return std::nullopt;
}

// Creating counts only while the account has no board of that name, so a member can make the first
// register but not a second. Replacing is judged by the name of the stored board, not by anything
// in the command.
bool CommandHandler::isStaffRegisterWrite(const QString& name, const Command& c) {
    const Account& account = *c.account;
    const auto isRegister = [](const Layout& l) { return l.name == staffRegisterBoard; };
    if (name == u"CreateLayout")
        return textOf(c.body, "Name") == staffRegisterBoard &&
               std::none_of(account.layouts.begin(), account.layouts.end(), isRegister);
    if (name == u"ReplaceLayoutItemSets") {
        const Layout* board = c.account->layout(textOf(c.body, "LayoutId"));
        return board && isRegister(*board);
    }
    return false;
}

// Counts UTF-16 units, and a value of exactly the maximum passes. Channel names go through
// tooLongName instead, which counts code points.
CommandHandler::Result CommandHandler::tooLong(const QString& value, qsizetype max, const char* what) {
    if (value.size() <= max) return std::nullopt;
    return HttpResponse::error(413,
                               QStringLiteral("%1 too long: at most %2 characters").arg(QLatin1String(what)).arg(max));
}

// Trims the list rather than refusing the command, and does not ask whether the channels exist.
// Duplicates go before the cut so they take up no places: with a maximum of 3, A, A, B, C, D gives
// A, B, C.
QStringList CommandHandler::channelList(const Json& body, const char* key) const {
    // Ids are kept and pushed with the device: each bounded, each once, no more than channels can be.
    QStringList out = textListOf(body, key);
    out.removeIf([this](const QString& id) { return id.size() > _ctx.setupLimits.maxIdChars; });
    out.removeDuplicates();
    if (out.size() > _ctx.setupLimits.maxChannels) out.resize(_ctx.setupLimits.maxChannels);
    return out;
}

// Takes the total as it would be after the change, so callers must ask before they store anything.
CommandHandler::Result CommandHandler::tooLargeBoards(qint64 total) const {
    // Every board goes into the board list answer: all of them together are bounded.
    if (total <= _ctx.setupLimits.maxLayoutBytes) return std::nullopt;
    return HttpResponse::error(
        413,
        QStringLiteral("boards too large: all boards together at most %1 bytes").arg(_ctx.setupLimits.maxLayoutBytes));
}

// With a maximum of 20, a name of 20 emoji passes although its size in UTF-16 units is 40.
CommandHandler::Result CommandHandler::tooLongName(const QString& name) const {
    if (codePoints(name) <= _ctx.setupLimits.maxChannelNameChars) return std::nullopt;
    return HttpResponse::error(
        413, QStringLiteral("channel name too long: at most %1 characters").arg(_ctx.setupLimits.maxChannelNameChars));
}

// Finds the command's device or adds a row for it. Null means the row was refused and the refusal
// is filled in, so callers return that at once. Handlers finish their own checks before calling
// this, so a malformed command leaves no new row behind.
Device* CommandHandler::ensureDevice(const Command& c, Result* refusal) {
    Account& account = *c.account;
    const bool bound = !c.caller.claims.deviceId.isEmpty();
    if (Device* d = account.device(c.deviceId)) {
        // checkCaller let only the login holding it this far: a command never takes a row over.
        d->bound = d->bound || bound;
        // The counter only grows, so a higher lastUse means a device used more recently, without
        // depending on the clock.
        d->lastUse = ++account.deviceUses;
        if (d->ownerLogin.compare(c.caller.login->email, Qt::CaseInsensitive) == 0) _ctx.heard(account, *d);
        return d;
    }
    HttpResponse refused;
    DeviceHandover handover(_ctx);
    Device* d = handover.addRow(account, c.deviceId, c.caller.login->email, bound, &refused);
    if (!d) *refusal = refused;
    // A token of that computer, issued to this login at its sign-in there, proves it: a row let
    // go of earlier comes back as it was.
    const std::optional<Device> remembered = d && bound ? account.takeLetGo(c.deviceId) : std::nullopt;
    // A row let go of by another login is not restored; the new row then stays as addRow made it.
    if (remembered && remembered->ownerLogin.compare(c.caller.login->email, Qt::CaseInsensitive) == 0)
        handover.restore(*d, *remembered);
    return d;
}

void CommandHandler::pushDevice(const Command& c, const char* name, const Device& device) {
    _ctx.pushToAccount(c.account->uid, deviceMessage(name, *c.account, device));
}

// Carries ids only, no item sets; a receiver has to fetch the board to see what changed.
void CommandHandler::pushLayoutChanged(const Command& c, const QString& layoutId) {
    Json m = Json::object();
    m["MessageName"] = "NotifyLayoutChanged";
    m["OriginAccountId"] = toStd(c.account->uid);
    m["OriginDeviceId"] = toStd(c.deviceId);
    m["LayoutId"] = toStd(layoutId);
    _ctx.pushToAccount(c.account->uid, m);
}

// The ids come as arguments rather than as a Channel because deleteChannel calls this once the
// channel is gone.
void CommandHandler::pushChannelChanged(const Command& c, const QString& channelId, const QString& layoutId) {
    Json m = Json::object();
    m["MessageName"] = "NotifyChannelChanged";
    m["OriginAccountId"] = toStd(c.account->uid);
    m["ChannelId"] = toStd(channelId);
    m["LayoutId"] = toStd(layoutId);
    m["OriginDeviceId"] = toStd(c.deviceId);
    _ctx.pushToAccount(c.account->uid, m);
}

// Checks everything before touching the account, so a refused page leaves no trace. The retry
// check stands after the channel checks and before the size check: a page already taken answers
// success, and the client can stop sending it.
CommandHandler::Result CommandHandler::broadcastSignal(const Command& c) {
    const QString signalId = textOf(c.body, "SignalId").trimmed();
    if (signalId.isEmpty()) return bad(QStringLiteral("SignalId missing"));
    if (auto refusal = tooLong(signalId, _ctx.setupLimits.maxIdChars, "SignalId")) return refusal;
    // A channel named twice is one channel: each page counts once against its channel's bound.
    QStringList channels = textListOf(c.body, "ChannelIds");
    channels.removeDuplicates();
    if (channels.isEmpty()) return bad(QStringLiteral("ChannelIds missing"));
    // One unknown channel refuses the whole page; it is not sent to the remaining ones.
    for (const QString& id : channels)
        if (!c.account->channel(id)) return bad(QStringLiteral("unknown channel"));
    // A retry of a page already taken changes nothing and pushes nothing again.
    if (c.account->hasPage(signalId)) return std::nullopt;
    const QString message = textOf(c.body, "Message");
    Json composed = composedItems(c.body.value("ComposedMessage", Json::array()));
    // Every device of the account gets the page pushed and keeps it: its size is bounded.
    if (message.size() + static_cast<qsizetype>(dumpJson(composed).size()) > maxPageBytes)
        return HttpResponse::error(413, QStringLiteral("page too large: at most %1 bytes").arg(maxPageBytes));
    Signal s;
    s.id = signalId;
    s.created = c.created;
    s.createdAt = readCreated(c.created);
    // Strictly after the page before it: the order of receipt is total, even within a
    // millisecond, so "newer" never ties.
    QDateTime received = _ctx.now();
    // If the last page came at .005 and the clock now reads .005 or has gone back to .003, this
    // page gets .006.
    if (!c.account->pages.isEmpty() && received <= c.account->pages.constLast().receivedAt)
        received = c.account->pages.constLast().receivedAt.addMSecs(1);
    s.receivedAt = received;
    s.createdBy = c.caller.login->email;
    s.userId = c.userId;
    s.deviceId = c.deviceId;
    s.message = message;
    s.composed = std::move(composed);
    s.channels = channels;
    // The push comes before the page is stored because the next line moves it away, leaving
    // nothing to build the message from.
    _ctx.pushToAccount(c.account->uid, broadcastMessage(*c.account, s));
    c.account->addPage(std::move(s));
    return std::nullopt;
}

// The first acknowledgement of a device counts. A repeat, or one with no room left, answers
// success but neither raises the version nor pushes, so a client has no reason to retry.
CommandHandler::Result CommandHandler::acknowledgeSignal(const Command& c) {
    // An acknowledgement is one device's: without one it would be nobody's, and unbounded.
    if (c.deviceId.isEmpty()) return bad(QStringLiteral("DeviceId missing"));
    Signal* s = c.account->signal(textOf(c.body, "SignalId").trimmed());
    if (!s) return bad(QStringLiteral("unknown signal"));
    for (const Ack& a : s->acks)
        if (a.deviceId.compare(c.deviceId, Qt::CaseInsensitive) == 0) return std::nullopt;
    QString channelId = textOf(c.body, "ChannelId");
    if (auto refusal = tooLong(channelId, _ctx.setupLimits.maxIdChars, "ChannelId")) return refusal;
    // An acknowledgement that names no channel is put down to the page's first one.
    if (channelId.isEmpty() && !s->channels.isEmpty()) channelId = s->channels.first();
    // Every push of the page lists its acknowledgements: past its share one more changes nothing.
    const QString& login = c.caller.login->email;
    const bool bound = !c.caller.claims.deviceId.isEmpty();
    // This may remove an older acknowledgement from the page, so it must come after the refusals
    // above and just before the new one is added.
    if (!makeRoomForAck(*c.account, *s, login, bound, c.deviceId)) return std::nullopt;
    const Device* device = c.account->device(c.deviceId);
    const QString deviceName = device ? device->name : QString();
    // The device's name is copied as it is now, so renaming the device later leaves this
    // acknowledgement unchanged.
    s->acks << Ack{c.userId, c.deviceId, deviceName, channelId, QDateTime::currentDateTimeUtc(), login, bound};
    // Raised before the message is built, so the push carries the new version.
    ++s->version;

    Json m = Json::object();
    m["MessageName"] = "NotifySignalAcknowledged";
    m["OriginAccountId"] = toStd(c.account->uid);
    m["OriginTenantId"] = defaultTenant;
    m["OriginDeviceId"] = toStd(c.deviceId);
    m["Created"] = toStd(c.created);
    m["Version"] = s->version;
    m["SignalId"] = toStd(s->id);
    m["CreatedByUser"] = toStd(c.caller.login->email);
    m["CreatedOnDevice"] = toStd(c.deviceId);
    // The page's text is left out and Channels holds just the acknowledged one, but the
    // acknowledgements are sent in full, including those from before.
    m["Message"] = "";
    m["ComposedMessage"] = Json::array();
    m["Channels"] = Json::array({toStd(channelId)});
    m["Acknowledgments"] = ackEntries(*s);
    m["AcknowledgedFromDeviceName"] = toStd(deviceName);
    _ctx.pushToAccount(c.account->uid, m);
    return std::nullopt;
}

// Returns whether one more acknowledgement may be added, and may drop one to make that so. Those
// from tokens bound to no device and those from bound ones are counted apart, so filling one pool
// takes no place from the other.
bool CommandHandler::makeRoomForAck(Account& account, Signal& page, const QString& login, bool bound,
                                    const QString& deviceId) const {
    const SetupLimits& limits = _ctx.setupLimits;
    qsizetype unbound = 0, mine = 0;
    for (const Ack& a : page.acks) {
        unbound += a.bound ? 0 : 1;
        // Older acknowledgements name no login: they count as nobody's share.
        if (a.bound == bound && a.login.compare(login, Qt::CaseInsensitive) == 0) ++mine;
    }
    // Unbound ones must fit two limits, the page's and the login's. With 100 per page and 5 per
    // login, a sixth from one login is turned down even when the page holds only those 5. Nothing
    // is displaced here.
    if (!bound) return unbound < limits.maxAcksPerPage && mine < limits.maxUnboundAcksPerLogin;
    if (mine < limits.maxDevicesPerLogin) return true;
    // The login's share is full: a computer that has been there longer takes the place of the
    // one that came latest, so sign-ins under made-up ids never push out a real computer's.
    const auto cameAt = [&account](const QString& id) {
        const Device* d = account.device(id);
        return d && d->bound ? d->since : std::numeric_limits<qint64>::max();
    };
    qsizetype latest = -1;
    for (qsizetype i = 0; i < page.acks.size(); ++i) {
        const Ack& a = page.acks.at(i);
        if (!a.bound || a.login.compare(login, Qt::CaseInsensitive) != 0) continue;
        // Strictly greater, so of several that came equally late the earliest in the list is
        // picked.
        if (latest < 0 || cameAt(a.deviceId) > cameAt(page.acks.at(latest).deviceId)) latest = i;
    }
    // The newcomer must have come strictly earlier. With a share of 2 held by devices since 10 and
    // 40, one since 20 replaces the one since 40, while one since 50 is turned down. No candidate
    // at all happens only when the share is zero or less.
    if (latest < 0 || cameAt(deviceId) >= cameAt(page.acks.at(latest).deviceId)) return false;
    page.acks.removeAt(latest);
    return true;
}

// Serves both registering and signing in. A sign-in updates the connection and leaves name,
// channels and layout alone, though their lengths are checked either way; both push the same
// message.
CommandHandler::Result CommandHandler::registerDevice(const Command& c, bool signIn) {
    if (c.deviceId.isEmpty()) return bad(QStringLiteral("DeviceId missing"));
    const SetupLimits& limits = _ctx.setupLimits;
    const QString connection = textOf(c.body, "ConnectionId");
    const QString name = textOf(c.body, "Name").trimmed();
    const QString active = textOf(c.body, "ActiveChannelId");
    const QString layout = textOf(c.body, "LayoutId");
    // All four lengths are checked before ensureDevice, so an overlong value adds no row.
    for (const auto& [value, max, what] : {std::tuple{&connection, limits.maxIdChars, "ConnectionId"},
                                           std::tuple{&name, limits.maxDeviceNameChars, "Name"},
                                           std::tuple{&active, limits.maxIdChars, "ActiveChannelId"},
                                           std::tuple{&layout, limits.maxIdChars, "LayoutId"}})
        if (auto refusal = tooLong(*value, max, what)) return refusal;
    Result refusal;
    Device* d = ensureDevice(c, &refusal);
    if (!d) return refusal;
    if (!connection.isEmpty()) d->connectionId = connection;
    if (!signIn) {
        if (!name.isEmpty()) d->name = name;
        // Registration sends empty lists; they do not clear what the device already chose.
        if (const QStringList sel = channelList(c.body, "SelectedChannels"); !sel.isEmpty()) d->selected = sel;
        if (const QStringList as = channelList(c.body, "AssignedChannels"); !as.isEmpty()) d->assigned = as;
        if (!active.isEmpty()) d->activeChannelId = active;
        if (!layout.isEmpty()) d->layoutId = layout;
    }
    pushDevice(c, "NotifyDeviceSignedIn", *d);
    return std::nullopt;
}

// A log line that names no device is accepted and dropped. Only the latest text is kept, cut to
// the limit rather than refused, and nothing is pushed.
CommandHandler::Result CommandHandler::logMessage(const Command& c) {
    if (c.deviceId.isEmpty()) return std::nullopt;
    Result refusal;
    Device* d = ensureDevice(c, &refusal);
    if (!d) return refusal;
    d->telemetry = textOf(c.body, "Message").left(_ctx.setupLimits.maxLogChars);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::selectDeviceChannels(const Command& c) {
    if (c.deviceId.isEmpty()) return bad(QStringLiteral("DeviceId missing"));
    if (!c.body.contains("Channels") || !c.body["Channels"].is_array()) return bad(QStringLiteral("Channels missing"));
    Result refusal;
    Device* d = ensureDevice(c, &refusal);
    if (!d) return refusal;
    // Unlike at registration, an empty list is taken at its word and clears the selection.
    d->selected = channelList(c.body, "Channels");
    pushDevice(c, "NotifyDeviceChanged", *d);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::setActiveChannel(const Command& c) {
    if (c.deviceId.isEmpty()) return bad(QStringLiteral("DeviceId missing"));
    const QString channel = textOf(c.body, "NewChannel");
    // Tested before ensureDevice, so an unknown channel neither adds a device nor marks one as
    // used.
    if (!c.account->channel(channel)) return bad(QStringLiteral("unknown channel"));
    Result refusal;
    Device* d = ensureDevice(c, &refusal);
    if (!d) return refusal;
    d->activeChannelId = channel;
    pushDevice(c, "NotifyDeviceChanged", *d);
    return std::nullopt;
}

// The board is built aside and joins the account only after the checks on id, count and total size
// have passed.
CommandHandler::Result CommandHandler::createLayout(const Command& c) {
    Layout l;
    l.id = textOf(c.body, "LayoutId").trimmed();
    if (l.id.isEmpty()) return bad(QStringLiteral("LayoutId missing"));
    if (auto refusal = tooLong(l.id, _ctx.setupLimits.maxIdChars, "LayoutId")) return refusal;
    // Ids are the caller's own space: another account's layouts are neither seen nor told of.
    if (c.account->layout(l.id)) return HttpResponse::error(409, QStringLiteral("layout exists"));
    l.name = textOf(c.body, "Name");
    l.isDefault = boolOf(c.body, "IsDefault");
    if (c.body.contains("ItemSets") && c.body["ItemSets"].is_array()) l.itemSets = c.body["ItemSets"];
    // Must follow the name and item sets and come before the size check, which reads the bytes it
    // measures.
    l.measure();
    const SetupLimits& limits = _ctx.setupLimits;
    if (c.account->layouts.size() >= limits.maxLayouts)
        return HttpResponse::error(413, QStringLiteral("too many boards: at most %1").arg(limits.maxLayouts));
    if (auto refusal = tooLargeBoards(c.account->layoutBytes() + l.bytes)) return refusal;
    c.account->layouts << l;
    pushLayoutChanged(c, l.id);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::replaceLayoutItemSets(const Command& c) {
    Layout* l = c.account->layout(textOf(c.body, "LayoutId"));
    if (!l) return bad(QStringLiteral("unknown layout"));
    if (!c.body.contains("LayoutItemSets") || !c.body["LayoutItemSets"].is_array())
        return bad(QStringLiteral("LayoutItemSets missing"));
    const Json& sets = c.body["LayoutItemSets"];
    // Measured before anything is assigned, so a refusal leaves the old board whole.
    const qint64 bytes = Layout::sizeOf(l->name, sets);
    // The board's old size is taken out first: with 900 bytes in all, 300 of them this board's, a
    // new size of 350 makes 950, not 1250.
    if (auto refusal = tooLargeBoards(c.account->layoutBytes() - l->bytes + bytes)) return refusal;
    l->itemSets = sets;
    // Keeps the stored size in step with the content; later totals are worked out from it.
    l->measure();
    pushLayoutChanged(c, l->id);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::assignLayoutToChannel(const Command& c) {
    Channel* ch = c.account->channel(textOf(c.body, "ChannelId"));
    if (!ch) return bad(QStringLiteral("unknown channel"));
    const QString layoutId = textOf(c.body, "LayoutId");
    // The board must exist here, while createChannel only bounds the length of the LayoutId it is
    // given.
    if (!c.account->layout(layoutId)) return bad(QStringLiteral("unknown layout"));
    ch->layoutId = layoutId;
    pushChannelChanged(c, ch->id, layoutId);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::createChannel(const Command& c) {
    Channel ch = Channel::fromJson(c.body);
    // These fields are set again after fromJson because the command has its own keys for them and
    // its values need trimming or limiting.
    ch.name = textOf(c.body, "ChannelName").trimmed();
    ch.signalSound = soundId(c.body, "SignalSound");
    ch.emergencySound = soundId(c.body, "EmergencySound");
    // Out of range goes to the nearest end: 0 gives 1 and 9 gives 5, unlike sound ids, where 9
    // gives 1. A missing value gives 1.
    ch.expiryMinutes = std::clamp<int>(static_cast<int>(intOf(c.body, "SignalExpirationInMinutes").value_or(1)), 1, 5);
    ch.readOnlySignals = boolOf(c.body, "ReadOnlySignals");
    ch.active = true;
    if (ch.id.isEmpty() || ch.name.isEmpty()) return bad(QStringLiteral("ChannelId or ChannelName missing"));
    if (auto refusal = tooLong(ch.id, _ctx.setupLimits.maxIdChars, "ChannelId")) return refusal;
    if (auto refusal = tooLong(ch.layoutId, _ctx.setupLimits.maxIdChars, "LayoutId")) return refusal;
    if (auto refusal = tooLongName(ch.name)) return refusal;
    // Comes before the count, so repeating a create on a full account answers that the channel
    // exists, not that there are too many.
    if (c.account->channel(ch.id)) return HttpResponse::error(409, QStringLiteral("channel exists"));
    if (c.account->channels.size() >= _ctx.setupLimits.maxChannels)
        return HttpResponse::error(413,
                                   QStringLiteral("too many channels: at most %1").arg(_ctx.setupLimits.maxChannels));
    c.account->channels << ch;
    Json m = Json::object();
    m["MessageName"] = "NotifyChannelCreated";
    m["OriginAccountId"] = toStd(c.account->uid);
    m["OriginDeviceId"] = toStd(c.deviceId);
    m["ChannelId"] = toStd(ch.id);
    _ctx.pushToAccount(c.account->uid, m);
    return std::nullopt;
}

// The name is trimmed before it is measured, so spaces around it neither count nor pass for a
// name.
CommandHandler::Result CommandHandler::renameChannel(const Command& c) {
    Channel* ch = c.account->channel(textOf(c.body, "ChannelId"));
    if (!ch) return bad(QStringLiteral("unknown channel"));
    const QString name = textOf(c.body, "NewChannelName").trimmed();
    if (name.isEmpty()) return bad(QStringLiteral("NewChannelName missing"));
    if (auto refusal = tooLongName(name)) return refusal;
    ch->name = name;
    pushChannelChanged(c, ch->id, ch->layoutId);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::deleteChannel(const Command& c) {
    const QString id = textOf(c.body, "ChannelId");
    Channel* ch = c.account->channel(id);
    if (!ch) return bad(QStringLiteral("unknown channel"));
    if (ch->type != 5) return bad(QStringLiteral("system channels cannot be deleted"));
    // Copied before the removal, after which ch must not be used; the push below still needs the
    // layout's id.
    const QString layoutId = ch->layoutId;
    c.account->removeChannel(id);
    pushChannelChanged(c, id, layoutId);
    return std::nullopt;
}

CommandHandler::Result CommandHandler::setChannelPreferences(const Command& c) {
    Channel* ch = c.account->channel(textOf(c.body, "ChannelId"));
    if (!ch) return bad(QStringLiteral("unknown channel"));
    // A missing Active keeps the present state, but a missing sound or expiry goes back to 1, so a
    // caller must send all it wants kept.
    ch->active = boolOf(c.body, "Active", ch->active);
    ch->emergencySound = soundId(c.body, "EmergencySound");
    ch->expiryMinutes = std::clamp<int>(static_cast<int>(intOf(c.body, "SignalExpirationInMinutes").value_or(1)), 1, 5);
    ch->signalSound = soundId(c.body, "SignalSound");
    ch->readOnlySignals = boolOf(c.body, "ReadOnlySignals");
    pushChannelChanged(c, ch->id, ch->layoutId);
    return std::nullopt;
}

// Replaces the preferences as a set: what is left out is not carried over from the stored ones. An
// empty LayoutId is stored too, whereas registerDevice would keep the old one.
CommandHandler::Result CommandHandler::setDevicePreferences(const Command& c) {
    if (c.deviceId.isEmpty()) return bad(QStringLiteral("DeviceId missing"));
    const QString name = textOf(c.body, "DeviceName").trimmed();
    if (name.isEmpty()) return bad(QStringLiteral("DeviceName missing"));
    if (auto refusal = tooLong(name, _ctx.setupLimits.maxDeviceNameChars, "DeviceName")) return refusal;
    const QString layoutId = textOf(c.body, "LayoutId");
    if (auto refusal = tooLong(layoutId, _ctx.setupLimits.maxIdChars, "LayoutId")) return refusal;
    Result refusal;
    Device* d = ensureDevice(c, &refusal);
    if (!d) return refusal;
    d->name = name;
    d->muteAllSounds = boolOf(c.body, "MuteAllSoundsOnDevice");
    d->useDeviceLayout = boolOf(c.body, "UseDeviceLayout");
    d->layoutId = layoutId;
    pushDevice(c, "NotifyDeviceChanged", *d);
    return std::nullopt;
}

}  // namespace corvane::backend
