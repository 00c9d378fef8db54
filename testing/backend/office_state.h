// The local backend's in-memory model of offices: logins, accounts with their
// members, channels, layouts, devices, pages with acknowledgements and activity.
// Its JSON form is the seed file's form, also used for the optional state file.
#pragma once

#include "backend/activity_store.h"
#include "backend/json_util.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::backend {

inline constexpr const char* defaultTenant = "corvane";

struct Login {
    QString email;
    QString name;
    QString userId;
    QString password;  // never written to the state file
};

struct Membership {
    QString email;
    QString role;    // "owner", "admin" or "member"
    QString status;  // "active", "removed", …
};

struct Channel {
    QString id;
    QString name;
    int type = 5;  // 1 account, 2 master, 3 emergency, 5 user
    QString layoutId;
    bool active = true;
    int signalSound = 1;
    int emergencySound = 1;
    int expiryMinutes = 1;
    bool readOnlySignals = false;
    Json toJson() const;
    static Channel fromJson(const Json& j);
};

struct Layout {
    QString id;
    QString name;
    bool isDefault = false;
    bool horizontalControlButtons = false;
    Json itemSets = Json::array();  // kept as the client wrote them
    qint64 bytes = 0;               // its name and item sets as written; set by measure()
    Json toJson(const QString& accountId) const;
    static Layout fromJson(const Json& j);
    void measure() {
        bytes = sizeOf(name, itemSets);
        _answer.clear();
    }
    static qint64 sizeOf(const QString& name, const Json& itemSets);
    // Its answer text, made once per change: the board list joins these instead of
    // copying and writing out every board's item sets again on every request.
    QByteArray answerText(const QString& accountId) const;

private:
    mutable QByteArray _answer;
    mutable QString _answerAccount;
};

// What an account keeps of its setup, so that the answers listing all of it (the board
// list, the channel list) stay far under the answer cap whatever its members send.
struct SetupLimits {
    qsizetype maxLayouts = 200;
    qint64 maxLayoutBytes = 4 * 1024 * 1024;  // all boards together, as measured by Layout::measure
    qsizetype maxChannels = 500;
    qsizetype maxChannelNameChars = 1000;  // counted in characters (code points)
    // Every id a client makes up (board, channel, page, device, user) and every short text
    // it names things with: each is kept and repeated in answers and pushes.
    qsizetype maxIdChars = 128;
    qsizetype maxCreatedChars = 64;
    qsizetype maxDeviceNameChars = 200;
    // A device's last log line is kept; a longer one keeps its start.
    qsizetype maxLogChars = 8192;
    // Device rows an account keeps, and those one login may add. At a cap the row its computer
    // left behind goes: never one heard from within keepHeardMs; a row not heard from for
    // forgetUnheardMs goes on its own. Rows let go are remembered (this many per account), so
    // their computer showing its key again gets its row back.
    qsizetype maxDevices = 1000;
    qsizetype maxDevicesPerLogin = 64;
    qint64 keepHeardMs = 7LL * 24 * 3600 * 1000;
    qint64 forgetUnheardMs = 90LL * 24 * 3600 * 1000;
    qsizetype maxDevicesLetGo = 64;
    // Acknowledgements listed per page (one per device): every push of the page lists them.
    // Those of ids a token of no device names are at most this many, and each login's at
    // most a share of them; a computer's own (its token's device) are kept whatever those
    // hold, as many per login as it may add devices.
    qsizetype maxAcksPerPage = 50;
    qsizetype maxUnboundAcksPerLogin = 8;
};

struct Device {
    QString id;  // as the client sends it
    QString name;
    QString connectionId;
    QString layoutId;
    QString activeChannelId;
    QStringList selected;
    QStringList assigned;
    bool muteAllSounds = false;
    bool useDeviceLayout = false;
    QString telemetry;
    QString ownerLogin;  // the login that holds it; empty in older state files and once let go
    // The SHA-256 (hex) of the key the computer showed at its first sign-in: only a sign-in
    // showing that key again is the computer itself. Empty: none showed one here yet.
    QString keyHash;
    // Whether a computer itself made or used it (a sign-in with its key, a token of its own), not
    // an id a token of no device named.
    bool bound = false;
    // When it was made (epoch ms; 0 in older state files): a row that has been there longer has
    // proven its computer longer, and is let go of last.
    qint64 since = 0;
    // When its computer was last heard from (epoch ms): a request with its token, its commands,
    // its sign-in, its hub link. Written (heardWritten) when it moved by heardWriteMs: its JSON
    // form changes once an hour, not with every request.
    qint64 heardAt = 0;
    qint64 heardWritten = 0;
    // The id its computer signed in under after losing its key, and when: the row is stale
    // until that computer is heard from under this id again.
    QString replacedBy;
    qint64 replacedAt = 0;
    // In memory only: a sign-in of its holder's login showed its id with another key (a keyring
    // reset, or someone naming it), and when.
    qint64 otherKeyAt = 0;
    quint64 lastUse = 0;  // in memory only: counts device commands
    bool stale(qint64 now, qint64 keepHeardMs) const {
        return (!replacedBy.isEmpty() && heardAt <= replacedAt) || now - heardAt >= keepHeardMs;
    }
    static constexpr qint64 heardWriteMs = 3600 * 1000;
    Json toJson() const;
    static Device fromJson(const Json& j);
};

struct Ack {
    QString userId;
    QString deviceId;
    QString deviceName;
    QString channelId;
    QDateTime at;
    QString login;       // who sent it (empty in older state files)
    bool bound = false;  // sent with a token of that device: a real computer
};

struct Signal {
    QString id;
    QString created;  // as the command's "Created"
    QDateTime createdAt;
    // When the backend received it, on its own clock: the order of pages, whatever the
    // senders' clocks say.
    QDateTime receivedAt;
    int version = 1;
    QString createdBy;  // sender's e-mail
    QString userId;
    QString deviceId;
    QString message;
    Json composed = Json::array();  // [{"SortOrder","Value","Sound","Tag"}]
    QStringList channels;
    QList<Ack> acks;
    Json toJson() const;
    static Signal fromJson(const Json& j);
};

struct LanKey {
    int keyId = 2;
    QByteArray key;  // 32 bytes
};

struct Account {
    QString uid;
    QString name;
    QList<Membership> members;
    QList<Channel> channels;
    QList<Layout> layouts;
    QList<Device> devices;
    // Rows let go of to make room or for silence, newest last, without their telemetry.
    QList<Device> devicesLetGo;
    QList<Signal> pages;     // oldest first; changed only through addPage and load
    ActivityStore activity;  // unique by "id", bounded
    LanKey lanKey;
    // The last written activity summary and the day it was asked for (memory only).
    QString summaryDay;
    QString summaryText;

    const Membership* member(const QString& email) const;
    Channel* channel(const QString& id);
    const Channel* firstOfType(int type) const;
    Layout* layout(const QString& id);
    // The boards' size, as SetupLimits::maxLayoutBytes counts it.
    qint64 layoutBytes() const;
    // The board list answer ({"Items":[…]}), joined from the boards' answer texts and kept
    // while each of them is the one it was joined from: asked again, it costs no copy.
    QByteArray boardListAnswer() const;
    // Removes a channel and every device's choice of it.
    void removeChannel(const QString& id);
    Device* device(const QString& id);  // compared without regard to case
    qsizetype devicesOf(const QString& email) const;
    // A new row, listening on the pinned system channels and sending on the master channel.
    Device newDevice(const QString& id, const QString& email, bool bound, qint64 now);
    // Takes the row out, remembering it among the rows let go (at most `keep` of them).
    Device letGoDevice(qsizetype index, qsizetype keep);
    // A row let go of under that id, taken out of the remembered ones; nullopt when none is.
    std::optional<Device> takeLetGo(const QString& id);
    quint64 deviceUses = 0;  // counts device commands, for Device::lastUse
    Signal* signal(const QString& id);
    // Whether a page of this id is kept, compared without regard to case; constant time.
    bool hasPage(const QString& id) const { return _pageIds.contains(id.toCaseFolded()); }
    // Keeps the page, dropping the oldest pages of its channels beyond what the
    // application ever reads back, so the cost of a page does not grow with time.
    void addPage(Signal page);
    // Rebuilds the page index after `pages` was replaced.
    void reindexPages();
    QString ownerEmail() const;

    // The newest this many pages of each channel are kept (the most a signal list query answers).
    static constexpr int maxPagesPerChannel = 500;
    // And this many of the whole account, whatever their channels.
    static constexpr int maxPages = 5000;

private:
    void forgetPage(qsizetype index);

    mutable QByteArray _boardList;
    // The answer texts it was joined from, held so that no newer text can take their place in memory.
    mutable QList<QByteArray> _boardListParts;

    QSet<QString> _pageIds;             // case-folded
    QHash<QString, int> _channelPages;  // pages kept per channel id
};

struct UpdateNotice {
    QString latest;
    QString minimum;
};

class OfficeState {
public:
    QList<Login> logins;
    QList<Account> accounts;
    std::optional<UpdateNotice> update;

    Login* login(const QString& email);  // trimmed, without regard to case
    Account* account(const QString& uid);
    // The accounts in which this login is an active member, in seed order.
    QList<Account*> accountsOf(const QString& email);
    // The active membership of this login in that account, or null.
    const Membership* membership(const QString& email, const QString& accountUid);

    // Reads the seed / state form. Answers false with a reason when it is not usable.
    bool load(const Json& root, QString* error);
    // Without passwords; without the activity events when `withActivity` is false.
    Json toJson(bool withActivity = true) const;
};

}  // namespace corvane::backend
