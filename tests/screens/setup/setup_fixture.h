#pragma once

// A setup screen pushed over the administration screens' window (the test
// office of the local backend on 127.0.0.1, in-process, with a navigator and
// the window's messenger) and a signed-in member whose role the test sets.

#include "screens/setup/setup_screen.h"
#include "services/auth/account_service.h"
#include "support/admin_screen_fixture.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace corvane::testing {

// A board button and a board column as the backend stores them.
models::Json item(const QString& value, int order, const QString& tag = {});
models::Json column(const QString& name, const models::Json& items);

struct SetupFixture : AdminScreenFixture {
    services::AccountCurrent account;
    QPointer<screens::SetupScreen> screen;

    void SetUp() override;

    void setRole(std::optional<models::Role> role);
    // Pushes a setup screen; with `settle`, waits until its first loads arrived.
    screens::SetupScreen* open(bool settle = true, std::function<void(screens::SetupScreenDeps&)> adjust = {});
    // Whether every first load has landed (ready or error).
    bool loadsLanded() const;
    // The test office's account in the backend's state.
    backend::Account& office();
    // Sets a board's columns in the backend's state, making the board when it is not there.
    void setBoard(const QString& id, const models::Json& sets);
    // The commands of that name the backend took, in order.
    QList<backend::RecordedRequest> commandsNamed(const QString& name) const;
    // The "ReplaceLayoutItemSets" commands the backend took, in order.
    QList<backend::RecordedRequest> replaces() const;
    int commandCount() const;
};

}  // namespace corvane::testing
