/*
 * Signs in a member, pushes a setup screen wired to the local test backend, and lets a test
 * inspect both ends. SetUp prepares the window and an owner; a test may then change the role or
 * seed a board before open() builds the screen. Seeding writes straight into the backend's state,
 * so it leaves no recorded command. The command queries read the backend's request log, which
 * shows what the screen really sent.
 */
#include "screens/setup/setup_fixture.h"

#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "ui/navigator.h"

namespace corvane::testing {

using backend::testing::TestOffice;

models::Json item(const QString& value, int order, const QString& tag) {
    return models::Json{
        {"Value", value.toStdString()}, {"SortOrder", order}, {"Sound", "none"}, {"Tag", tag.toStdString()}};
}

models::Json column(const QString& name, const models::Json& items) {
    return models::Json{{"Name", name.toStdString()}, {"Size", 1}, {"ForegroundColor", "white"},
                        {"BackgroundColor", "black"}, {"Tag", ""}, {"Items", items}};
}

void SetupFixture::SetUp() {
    AdminScreenFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    window->resize(1280, 800);
    setRole(models::Role::owner);
}

void SetupFixture::setRole(std::optional<models::Role> role) {
    if (!role) return account.set(std::nullopt);
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QStringLiteral("owner@a.test"),
                                  std::nullopt, *role));
}

screens::SetupScreen* SetupFixture::open(bool settle, std::function<void(screens::SetupScreenDeps&)> adjust) {
    screens::SetupScreenDeps deps;
    deps.prefs = &prefs;
    deps.account = &account;
    deps.messenger = messenger;
    deps.demoTools = [] { return false; };
    // Runs after the defaults are set, so a test can override any of them, and before they are
    // moved into the screen.
    if (adjust) adjust(deps);
    auto* made = new screens::SetupScreen(*service, std::move(deps));
    screen = made;
    navigator->push(made);
    if (settle) {
        EXPECT_TRUE(waitUntil([this] { return loadsLanded(); }));
    }
    return made;
}

// A section in error counts as landed, so open() also returns when the backend refuses the reads.
bool SetupFixture::loadsLanded() const {
    if (!screen) return false;
    auto& rooms = screen->rooms();
    auto& buttons = screen->buttons();
    return rooms.states().roomStatesSection() != screens::setup::SectionState::loading &&
           rooms.account().roomTimersSection() != screens::setup::SectionState::loading &&
           rooms.whosIn().staffDaysSection() != screens::setup::SectionState::loading &&
           buttons.quickRepliesSection() != screens::setup::SectionState::loading && !buttons.mainLoading() &&
           !buttons.emergencyLoading();
}

backend::Account& SetupFixture::office() {
    return *backend->state().account(QString::fromLatin1(TestOffice::accountA));
}

void SetupFixture::setBoard(const QString& id, const models::Json& sets) {
    if (backend::Layout* layout = office().layout(id)) {
        layout->itemSets = sets;
        return;
    }
    backend::Layout layout;
    layout.id = id;
    // An id starting "10000000" gives the name "Board 1000".
    layout.name = QStringLiteral("Board ") + id.left(4);
    layout.itemSets = sets;
    office().layouts << layout;
}

QList<backend::RecordedRequest> SetupFixture::commandsNamed(const QString& name) const {
    QList<backend::RecordedRequest> out;
    // Commands of every name share one route, so they are told apart by the message name.
    for (const auto& request : backend->requestsTo(QStringLiteral("/command")))
        if (request.messageName() == name) out << request;
    return out;
}

QList<backend::RecordedRequest> SetupFixture::replaces() const {
    return commandsNamed(QStringLiteral("ReplaceLayoutItemSets"));
}

int SetupFixture::commandCount() const { return int(backend->requestsTo(QStringLiteral("/command")).size()); }

}  // namespace corvane::testing
