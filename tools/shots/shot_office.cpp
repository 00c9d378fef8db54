/*
 * Builds a signed-in sample office for a stage. A local backend is loaded from the seed file and
 * started, its address and an access token then go to a page service, and a navigator fills the
 * stage for screens to be pushed on. The server's and page service's clocks stand at the shots'
 * moment, so the times they give do not follow the machine.
 */
#include "shot_office.h"

#include "backend/local_backend.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/account_service.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/device/device_identity_store.h"
#include "services/device/device_prefs.h"
#include "services/page/page_service.h"
#include "shot_clock.h"
#include "ui/navigator.h"

namespace corvane::shots {

Office office(ShotStage& stage, bool member) {
    Office o;
    o.backend = new backend::LocalBackend({}, &stage);
    QString error;
    o.backend->loadSeedFile(QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json"), &error);
    o.backend->start(&error);
    // The server's clock, the page service's and the device id as on every run.
    o.backend->setDateHeader(shotDateTime());
    o.token = o.backend->issueAccessToken(QStringLiteral("owner@sample-office.test"), kSampleAccount);
    o.prefs = new platform::MemoryPreferenceStore(&stage);
    (void)o.prefs->writeText(services::device_prefs::key(services::DeviceIdentityStore::kDeviceIdKey),
                             QStringLiteral("5e0d7c1a-0b6f-4c2e-9a41-d3f2b8e61c07"));
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(o.backend->baseUrl());
    env.netTime = shotNetTime();
    o.page = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                              std::make_unique<services::Session>(), *o.prefs, env);
    // The lambda needs the pointer alone, not the local struct it sits in. The page service is
    // made without a parent, so this connection is what deletes it along with the stage.
    auto* page = o.page;
    QObject::connect(&stage, &QObject::destroyed, [page] { delete page; });
    o.page->session().accountId = kSampleAccount;
    o.page->adoptPreparedSession(o.token, QStringLiteral("dev-front-desk-01"), QStringLiteral("Front desk"));
    o.account = new services::AccountCurrent(&stage);
    // `member` changes only the name and role held here; the token and the session's account id
    // are the owner's either way.
    o.account->set(models::AccountMe(kSampleAccount, QStringLiteral("owner@sample-office.test"),
                                     member ? QStringLiteral("Sam Rivera") : QStringLiteral("Dana Owner"),
                                     member ? models::Role::member : models::Role::owner));
    o.navigator = new ui::Navigator;
    o.navigator->setRoot(new QWidget);
    stage.fill(o.navigator);
    return o;
}

}  // namespace corvane::shots
