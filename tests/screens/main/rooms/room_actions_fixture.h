/*
 * Sets up the whole chain the room tests act on: an action changes the recorder's state and sends
 * a page through the service, and failures or undo offers appear as bars on the host window. The
 * recorder, people, bars and actions all read the same clock field, so a test moves time by
 * assigning to it. SetUp builds the chain from the recorder up to the actions and TearDown takes
 * it apart from the top, because the later objects are built on the earlier ones. The helpers at
 * the end read the results back as plain strings and copies.
 */
#pragma once

// The room and people actions of the main screen over a real page service on the
// local backend (127.0.0.1, in-process), with a recorder fed by a fake source so
// the test decides the rooms, and a window with a messenger for the bars.

#include "models/layout/layout.h"
#include "models/rooms/room_state_defaults.h"
#include "models/signals/signal_notification.h"
#include "screens/main/rooms/room_state_actions.h"
#include "services/page/page_fixture.h"
#include "services/people/floor_people.h"
#include "services/rooms/fake_room_state_source.h"
#include "services/rooms/room_state_recorder.h"
#include "support/await_task.h"
#include "ui/bottom_bars.h"
#include "ui/snack_bar_messenger.h"

#include <QTest>
#include <QWidget>

namespace corvane::testing {

struct RoomActionsFixture : PageFixture {
    FakeRoomStateSource source;
    platform::MemoryPreferenceStore recorderPrefs;
    // Read through lambdas that capture this fixture, so a new value is seen at once by every
    // object given the clock.
    models::Timestamp wall = models::Timestamp::fromMSecs(1797242400000);
    std::unique_ptr<services::RoomStateRecorder> recorder;
    std::unique_ptr<services::FloorPeople> people;
    std::unique_ptr<QWidget> host;
    // Not owned here: it is created on the host and never deleted by this fixture, so it must not
    // be used once the host is reset.
    ui::SnackBarMessenger* messenger = nullptr;
    std::unique_ptr<ui::BottomBars> bars;
    std::unique_ptr<screens::RoomStateActions> actions;

    static models::LayoutItem item(const QString& value) {
        return models::LayoutItem(value, 0, QStringLiteral("none"), QString());
    }
    // One staff name, one message and three rooms. The set titled "Where" matters by name, because
    // the room configuration in SetUp points to it.
    static models::Layout board() {
        const auto set = [](const QString& title, QList<models::LayoutItem> items) {
            return models::LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {},
                                         std::move(items));
        };
        return models::Layout(
            {}, {}, QStringLiteral("Main"), false, false,
            {set(QStringLiteral("Who"), {item(QStringLiteral("Ann"))}),
             set(QStringLiteral("What"), {item(QStringLiteral("Ready"))}),
             set(QStringLiteral("Where"), {item(QStringLiteral("Waiting Room")), item(QStringLiteral("Exam 2")),
                                           item(QStringLiteral("Exam 3"))})});
    }

    void SetUp() override {
        PageFixture::SetUp();
        // The layout and the configuration have to be in place before the recorder starts, since
        // it takes its rooms from the source. A later change needs a refresh() to be seen.
        source.layout = board();
        source.config =
            models::RoomStateConfig(models::defaultRoomStatesFor(std::nullopt), std::nullopt, QStringLiteral("Where"));
        recorder = std::make_unique<services::RoomStateRecorder>(source, recorderPrefs, [this] { return wall; });
        corvane::testing::awaitTask(recorder->start());
        // The raw pointer is captured in the callback below, so the people object must go before
        // the service; TearDown keeps to that.
        services::SignalRPageService* pages = service.get();
        people = std::make_unique<services::FloorPeople>(
            [pages](std::optional<QString> channel, models::Presence p) {
                return pages->broadcastPresence(std::move(channel), std::move(p));
            },
            // The device clock the test moves, so that later moves are newer on other computers too.
            recorder->presenceStore(), [this] { return wall; });
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        // Five milliseconds for each bar timing keep the waits short. A change of bar still takes
        // a moment, so tests poll for the text.
        messenger = new ui::SnackBarMessenger(
            host.get(), ui::SnackBarTimings{std::chrono::milliseconds(5), std::chrono::milliseconds(5)});
        bars = std::make_unique<ui::BottomBars>(messenger, [this] { return wall; });
        actions = std::make_unique<screens::RoomStateActions>(host.get(), *service, *recorder, *people, *bars,
                                                              [this] { return wall; });
        actions->setPack(std::nullopt);
    }

    void TearDown() override {
        // The actions refer to the bars, the people, the recorder and the service, so they go
        // first. The bars go before the host that their messenger lives on, with pending events
        // handled in between.
        actions.reset();
        bars.reset();
        QCoreApplication::processEvents();
        host.reset();
        people.reset();
        recorder.reset();
        PageFixture::TearDown();
    }

    // The pages the backend received, as "values | status tag or presence tag".
    QStringList sentPages() const {
        // One line per page in the order the backend lists them, such as "Exam 2/Timer |
        // status;id=timer~t600;".
        QStringList out;
        for (const auto& r : commands(QStringLiteral("BroadcastSignal"))) {
            const models::Json body = bodyOf(r);
            QStringList values;
            QString tag;
            for (const auto& c : body["ComposedMessage"]) {
                values << QString::fromStdString(c["Value"].get<std::string>());
                const QString t = QString::fromStdString(c["Tag"].get<std::string>());
                // The last item with a tag wins; a page without any tag ends in " | ".
                if (!t.isEmpty()) tag = t;
            }
            out << values.join(u'/') + QStringLiteral(" | ") + tag;
        }
        return out;
    }
    qsizetype pageCount() const { return commands(QStringLiteral("BroadcastSignal")).size(); }
    // Red notes and other bars by their text, current first then queued order is not kept: the current one.
    QString barText() const { return messenger->currentText(); }

    std::optional<models::Presence> presence(const QString& key) const {
        // Returns a copy, so the caller's value does not follow later changes. An unknown key
        // gives an empty optional, which tests use to check that a person exists.
        const auto it = recorder->presence().constFind(key);
        return it == recorder->presence().cend() ? std::nullopt : std::optional<models::Presence>(*it);
    }
    QString stateOf(const QString& room) const {
        // The wire id comes first and includes a running timer, as in "timer~t300/Timer". A room
        // without a state gives an empty string.
        const auto it = recorder->roomStates().constFind(room);
        return it == recorder->roomStates().cend() ? QString() : it->wireId() + u'/' + it->label();
    }
};

}  // namespace corvane::testing
