// Every computer of an office keeps its row: when a login reaches its cap the row its computer
// left behind goes (one whose computer signed in again under a new id after losing its key, or
// one not heard from for days), never a desk heard from lately; rows silent for months go on
// their own; and a computer whose row went gets it back only by showing its key.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "services/activity/category_lines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace corvane::backend::testing {
namespace {

const QString kRowsAccount = QString::fromLatin1(TestOffice::accountA);
constexpr qint64 kRowsMinute = 60 * 1000;
constexpr qint64 kRowsDay = 24 * 60 * kRowsMinute;

// A flag of a row of the device list; `absent` when the row or the flag is not there.
bool flagOf(const QHash<QString, Json>& list, const QString& id, const char* key, bool absent) {
    const Json row = list.value(id);
    return row.is_object() && row.contains(key) && row[key].is_boolean() ? row[key].get<bool>() : absent;
}

QString keyOf(const QString& id, int generation) {
    return QStringLiteral("key-of-%1-%2-0123456789abcdefghijklmnopqrstuv").arg(id).arg(generation);
}

class BackendDeviceRowsTest : public BackendClientTest {
public:
    void start() {
        settings.statePath = dir.filePath(QStringLiteral("state.json"));
        QFile::remove(settings.statePath);
        boot();
    }
    void boot() {
        settings.clock = [this] { return clockMs; };
        ASSERT_TRUE(startOffice(settings));
    }
    void restart() {
        backend.reset();
        boot();
    }
    Account& account() { return *backend->state().account(kRowsAccount); }
    const Device* device(const QString& id) { return account().device(id); }

    HttpResult send(const QString& token, const QString& id, const Json& own) {
        return sendCommand(kRowsAccount, id, token, own);
    }
    // A desk as the application sets it up: signed in with its key, named, listening on an
    // extra channel and muted.
    QString setUpDesk(const QString& id, int generation = 0) {
        const HttpResult in = postLogin(TestOffice::memberA, id, keyOf(id, generation));
        EXPECT_EQ(in.status, 200) << id.toStdString() << " " << in.body.toStdString();
        const QString token = textOf(in.json().value_or(Json::object()), "accessToken");
        EXPECT_EQ(
            send(token, id, {{"MessageName", "RegisterDevice"}, {"Name", toStd(QStringLiteral("Desk ") + id)}}).status,
            200);
        EXPECT_EQ(send(token, id,
                       {{"MessageName", "SelectDeviceChannels"},
                        {"Channels", Json::array({TestOffice::userChannelA, TestOffice::masterA})}})
                      .status,
                  200);
        EXPECT_EQ(send(token, id,
                       {{"MessageName", "SetDevicePreferences"},
                        {"DeviceName", toStd(QStringLiteral("Desk ") + id)},
                        {"MuteAllSoundsOnDevice", true},
                        {"UseDeviceLayout", false},
                        {"LayoutId", ""}})
                      .status,
                  200);
        return token;
    }
    // The desk's row as it set it up.
    void expectDesk(const QString& id) {
        SCOPED_TRACE(id.toStdString());
        const Device* d = device(id);
        ASSERT_NE(d, nullptr) << "the live desk kept its row";
        EXPECT_EQ(d->name, QStringLiteral("Desk ") + id);
        EXPECT_TRUE(d->selected.contains(QString::fromLatin1(TestOffice::userChannelA)));
        EXPECT_TRUE(d->muteAllSounds);
        EXPECT_EQ(d->ownerLogin, QString::fromLatin1(TestOffice::memberA));
    }
    // The owner's device list, by id.
    QHash<QString, Json> deviceList() {
        const QString owner = backend->issueAccessToken(TestOffice::ownerA, kRowsAccount);
        const HttpResult r = http->get(QStringLiteral("/v1/account/devices"), owner, kRowsAccount);
        EXPECT_EQ(r.status, 200);
        QHash<QString, Json> out;
        const Json list = r.json().value_or(Json::object()).value("devices", Json::array());
        for (const Json& row : list) out.insert(textOf(row, "deviceId"), row);
        return out;
    }

    QTemporaryDir dir;
    BackendSettings settings;
    qint64 clockMs = QDateTime::currentMSecsSinceEpoch();
};

TEST_F(BackendDeviceRowsTest, AKeyringReset70TimesBesideThreeLiveDesksTakesNoDesksPlace) {
    struct Row {
        const char* what;
        qint64 step;  // between two resets
    };
    const Row rows[] = {{"a reset every few minutes", 3 * kRowsMinute}, {"a reset a day", kRowsDay}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        corvane::testing::CategoryLines log("corvane.backend.handover");
        const qsizetype cap = settings.setupLimits.maxDevicesPerLogin;
        // Two desks keep a hub link; the third only sends now and then, and comes when the
        // login's rows are one short of the cap, so it is the newest row when the cap is reached.
        QHash<QString, QString> desks;
        std::vector<std::unique_ptr<HubClient>> links;
        for (const QString& id : {QStringLiteral("desk-1"), QStringLiteral("desk-2")}) {
            desks.insert(id, setUpDesk(id));
            links.push_back(
                std::make_unique<HubClient>(backend->baseUrl(), desks[id],
                                            identityFor(QString::fromLatin1(TestOffice::memberA), kRowsAccount, id)));
            ASSERT_TRUE(links.back()->connectToHub());
        }
        QString resetId = QStringLiteral("reset-0");
        setUpDesk(resetId);
        for (int reset = 1; reset <= 70; ++reset) {
            clockMs += row.step;
            for (auto it = desks.cbegin(); it != desks.cend(); ++it)
                ASSERT_EQ(send(*it, it.key(), {{"MessageName", "LogMessage"}, {"Message", "{}"}}).status, 200);
            if (!desks.contains(QStringLiteral("desk-3")) &&
                account().devicesOf(QString::fromLatin1(TestOffice::memberA)) == cap - 1)
                desks.insert(QStringLiteral("desk-3"), setUpDesk(QStringLiteral("desk-3")));
            // The keyring is reset: the old id is refused with the new key, and the computer signs
            // in as a new one, as the application does.
            const HttpResult taken = postLogin(TestOffice::memberA, resetId, keyOf(resetId, 1));
            ASSERT_EQ(taken.status, 409);
            const QString former = resetId;
            resetId = QStringLiteral("reset-%1").arg(reset);
            const HttpResult renewed = postLogin(TestOffice::memberA, resetId, keyOf(resetId, 0));
            ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
            ASSERT_EQ(send(textOf(*renewed.json(), "accessToken"), resetId,
                           {{"MessageName", "RegisterDevice"}, {"Name", "Reset PC"}})
                          .status,
                      200);
            ASSERT_NE(device(resetId), nullptr);
            EXPECT_LE(account().devicesOf(QString::fromLatin1(TestOffice::memberA)), cap);
            if (const Device* old = device(former)) {
                EXPECT_EQ(old->replacedBy, resetId);
            }
        }
        ASSERT_TRUE(desks.contains(QStringLiteral("desk-3"))) << "the cap was reached with the third desk newest";
        for (const QString& id : desks.keys()) expectDesk(id);
        EXPECT_TRUE(log.lines().filter(QStringLiteral("re-registered after losing its key")).size() >= 70);
        // The owner sees the rows left behind as stale, the desks and the newest computer not.
        const QHash<QString, Json> listed = deviceList();
        for (const QString& id : desks.keys()) EXPECT_FALSE(flagOf(listed, id, "stale", true)) << id.toStdString();
        EXPECT_FALSE(flagOf(listed, resetId, "stale", true));
        int stale = 0;
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            if (it.key().startsWith(u"reset-") && it.key() != resetId) {
                EXPECT_TRUE(flagOf(listed, it.key(), "stale", false)) << it.key().toStdString();
                stale += flagOf(listed, it.key(), "stale", false) ? 1 : 0;
            }
        EXPECT_GT(stale, 0);
        // Each desk still acts for itself, and all of it survives a restart with --state.
        links.clear();
        restart();
        for (auto it = desks.cbegin(); it != desks.cend(); ++it) {
            expectDesk(it.key());
            EXPECT_EQ(
                send(*it, it.key(), {{"MessageName", "SetActiveChannel"}, {"NewChannel", TestOffice::masterA}}).status,
                200);
        }
        backend.reset();
    }
}

TEST_F(BackendDeviceRowsTest, RowsSilentFor90DaysGoOnTheirOwnAndComeBackOnlyToTheirComputersKey) {
    start();
    const QString live = setUpDesk(QStringLiteral("live-desk"));
    setUpDesk(QStringLiteral("gone-desk"));
    clockMs += 89 * kRowsDay;
    ASSERT_EQ(send(live, QStringLiteral("live-desk"), {{"MessageName", "LogMessage"}, {"Message", "{}"}}).status, 200);
    EXPECT_EQ(backend->forgetSilentDevices(), 0) << "89 days of silence is not yet long enough";
    EXPECT_TRUE(flagOf(deviceList(), QStringLiteral("gone-desk"), "stale", false)) << "silent for days: stale";
    clockMs += 2 * kRowsDay;
    EXPECT_EQ(backend->forgetSilentDevices(), 1);
    EXPECT_EQ(device(QStringLiteral("gone-desk")), nullptr);
    ASSERT_NE(device(QStringLiteral("live-desk")), nullptr);
    // Also across a restart: silence is kept in the state file, and a backend starting later lets go.
    restart();
    EXPECT_EQ(device(QStringLiteral("gone-desk")), nullptr);
    ASSERT_NE(device(QStringLiteral("live-desk")), nullptr);
    clockMs += 91 * kRowsDay;
    restart();
    EXPECT_EQ(device(QStringLiteral("live-desk")), nullptr) << "let go at start";

    // Its id under another key is a new computer, with defaults.
    EXPECT_EQ(postLogin(TestOffice::memberA, QStringLiteral("gone-desk"), keyOf(QStringLiteral("other"), 0)).status,
              200);
    EXPECT_FALSE(device(QStringLiteral("gone-desk"))->muteAllSounds);
    EXPECT_TRUE(device(QStringLiteral("gone-desk"))->name.isEmpty());
    // The computer showing its own key gets its row back as it was.
    const HttpResult back =
        postLogin(TestOffice::memberA, QStringLiteral("live-desk"), keyOf(QStringLiteral("live-desk"), 0));
    ASSERT_EQ(back.status, 200);
    expectDesk(QStringLiteral("live-desk"));
}

TEST_F(BackendDeviceRowsTest, AtTheCapWithEveryRowHeardLatelyANewcomerIsRefusedAndTakesNoPlace) {
    settings.setupLimits.maxDevicesPerLogin = 4;
    start();
    QHash<QString, QString> desks;
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("desk-%1").arg(i);
        desks.insert(id, setUpDesk(id));
    }
    clockMs += 6 * kRowsDay;
    for (auto it = desks.cbegin(); it != desks.cend(); ++it)
        if (it.key() != u"desk-0") {
            ASSERT_EQ(send(*it, it.key(), {{"MessageName", "LogMessage"}, {"Message", "{}"}}).status, 200);
        }
    corvane::testing::CategoryLines log("corvane.backend.handover");
    const HttpResult refused =
        postLogin(TestOffice::memberA, QStringLiteral("newcomer"), keyOf(QStringLiteral("newcomer"), 0));
    EXPECT_EQ(refused.status, 413);
    EXPECT_FALSE(log.lines().filter(QStringLiteral("heard from lately")).isEmpty()) << "said in the log";
    for (const QString& id : desks.keys()) expectDesk(id);
    // A day later desk-0 has been silent a week: its row goes, the least recently heard.
    clockMs += 2 * kRowsDay;
    EXPECT_EQ(postLogin(TestOffice::memberA, QStringLiteral("newcomer"), keyOf(QStringLiteral("newcomer"), 0)).status,
              200);
    EXPECT_EQ(device(QStringLiteral("desk-0")), nullptr);
    for (const QString& id : {QStringLiteral("desk-1"), QStringLiteral("desk-2"), QStringLiteral("desk-3")})
        expectDesk(id);
    // Its computer's next sign-in finds every row heard from lately: refused, taking no desk's place.
    const HttpResult again =
        postLogin(TestOffice::memberA, QStringLiteral("desk-0"), keyOf(QStringLiteral("desk-0"), 0));
    EXPECT_EQ(again.status, 413);
    EXPECT_FALSE(log.lines().filter(QStringLiteral("let go of earlier showed its key again")).isEmpty());
    for (const QString& id : {QStringLiteral("desk-1"), QStringLiteral("desk-2"), QStringLiteral("desk-3")})
        expectDesk(id);
    ASSERT_NE(device(QStringLiteral("newcomer")), nullptr);
}

}  // namespace
}  // namespace corvane::backend::testing
