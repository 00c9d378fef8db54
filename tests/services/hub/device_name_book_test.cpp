// Sender names: one lookup per device while it runs, a miss asked again later,
// names learned from device echoes.

#include "services/hub/device_name_book.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QSignalSpy>

namespace corvane::services {
namespace {

// Holds name lookups open on a signal, so that a DeviceNameBook can be examined while they run and
// again after they answer. The lookup notes the id before it waits, which makes the list of asked
// ids show requests as they go out. The second test refuses lookups and teaches names through
// echoes instead. The class needs its own meta-object code, which is why the file ends by
// including its .moc.
class Gate : public QObject {
    Q_OBJECT
signals:
    void open();
};

TEST(DeviceNameBookTest, OneLookupPerDeviceAndMissesAskAgain) {
    Gate gate;
    QStringList asked;
    QHash<QString, QString> backend{{"d1", "Front desk"}};
    DeviceNameBook book(
        [&](QString id) -> QCoro::Task<QString> {
            asked << id;
            co_await qCoro(&gate, &Gate::open);
            co_return backend.value(id);
        },
        [] { return true; });
    QSignalSpy changed(&book, &DeviceNameBook::changed);

    auto first = book.resolve(QStringLiteral("d1"));
    [[maybe_unused]] auto second = book.resolve(QStringLiteral("d1"));  // a page while the lookup runs
    auto miss = book.resolve(QStringLiteral("d2"));
    // d1 was asked for twice but appears once below: the second call found the lookup running.
    EXPECT_TRUE(book.lookupRunning("d1"));
    EXPECT_EQ(asked, (QStringList{"d1", "d2"}));
    // One emit resumes both waiting lookups. They must be waiting by now, because a signal is not
    // kept for later.
    emit gate.open();
    corvane::testing::awaitTask(std::move(first));
    corvane::testing::awaitTask(std::move(miss));
    EXPECT_EQ(book.nameOf("d1"), QString("Front desk"));
    EXPECT_FALSE(book.nameOf("d2"));
    // Only d1 gained a name; the miss on d2 changes nothing and sends no signal.
    EXPECT_EQ(changed.size(), 1);

    // The miss asks again; the known device never does.
    auto again = book.resolve(QStringLiteral("d2"));
    [[maybe_unused]] auto known = book.resolve(QStringLiteral("d1"));
    // The repeated d2 lookup waits on the signal anew, so it needs an emit of its own.
    emit gate.open();
    corvane::testing::awaitTask(std::move(again));
    EXPECT_EQ(asked, (QStringList{"d1", "d2", "d2"}));
}

TEST(DeviceNameBookTest, EchoesTeachNamesAndNothingGoesOutWhenNotReady) {
    int lookups = 0;
    DeviceNameBook book(
        [&](QString) -> QCoro::Task<QString> {
            ++lookups;
            co_return QStringLiteral("x");
        },
        [] { return false; });
    QSignalSpy changed(&book, &DeviceNameBook::changed);
    // The ready check answers false, so the call ends without a lookup.
    corvane::testing::awaitTask(book.resolve(QStringLiteral("d1")));
    EXPECT_EQ(lookups, 0);
    book.learnFromEcho(QStringLiteral("d1"), QStringLiteral("Room 3"));
    // The same name again, and the empty id after it, change nothing; the signal count stays at 1.
    book.learnFromEcho(QStringLiteral("d1"), QStringLiteral("Room 3"));
    book.learnFromEcho(QString(), QStringLiteral("Nobody"));
    EXPECT_EQ(book.nameOf("d1"), QString("Room 3"));
    EXPECT_EQ(changed.size(), 1);
}

}  // namespace
}  // namespace corvane::services

#include "device_name_book_test.moc"
