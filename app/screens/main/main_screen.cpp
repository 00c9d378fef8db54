#include "screens/main/main_screen.h"

#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens {

MainScreen::MainScreen(std::unique_ptr<services::SignalRPageService> pageService,
                       std::unique_ptr<services::SignalStore> signalStore, std::unique_ptr<services::LanTransport> lan,
                       bool startedWithoutCloud, std::unique_ptr<services::HeartbeatService> heartbeat,
                       MainScreenDeps deps, QWidget* parent)
    : QWidget(parent),
      _pageService(std::move(pageService)),
      _heartbeat(std::move(heartbeat)),
      _lan(std::move(lan)),
      _signalStore(std::move(signalStore)),
      _startedWithoutCloud(startedWithoutCloud),
      _deps(std::move(deps)) {
    setObjectName(QStringLiteral("mainScreen"));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Main screen"), this);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

MainScreen::~MainScreen() {
    // The signal store listens to the coordinator the page service owns: it goes first.
    _signalStore.reset();
    _lan.reset();
    _heartbeat.reset();
    _pageService.reset();
}

}  // namespace corvane::screens
