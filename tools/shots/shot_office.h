#pragma once

// The sample office on a local backend of the stage's own, with a page service
// signed in as its owner and a navigator to push the screens on.

#include "shot_stage.h"

#include <QString>

namespace corvane::backend {
class LocalBackend;
}
namespace corvane::platform {
class MemoryPreferenceStore;
}
namespace corvane::services {
class AccountCurrent;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
}

namespace corvane::shots {

struct Office {
    backend::LocalBackend* backend = nullptr;
    platform::MemoryPreferenceStore* prefs = nullptr;
    services::SignalRPageService* page = nullptr;
    services::AccountCurrent* account = nullptr;
    ui::Navigator* navigator = nullptr;
    QString token;
};

inline const QString kSampleAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");

// `member`: signed in with the member role, else as the owner.
Office office(ShotStage& stage, bool member);

}  // namespace corvane::shots
