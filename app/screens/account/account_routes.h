#pragma once

#include <QWidget>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens {

struct AccountScreenDeps;

// The screens the account screen leads on to, made with what it was given.
QWidget* makeChannelsScreen(services::SignalRPageService& pageService, const AccountScreenDeps& deps);
QWidget* makeActivityScreen(const AccountScreenDeps& deps);

}  // namespace corvane::screens
