#pragma once

#include "models/signals/signal_notification.h"
#include "screens/stand_ins/stand_in_screen.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {
class SignalRPageService;
class SignalStore;
}  // namespace corvane::services

namespace corvane::screens {

// The board of recent pages per channel.
class BoardScreen final : public StandInScreen {
    Q_OBJECT

public:
    using SuppressTest = std::function<bool()>;
    using FollowPage = std::function<void(const models::NotifySignalBroadcasted& page, const QString& reply)>;

    // `embedded`: shown inside another screen; `headerEnd`: a control for the right end
    // of its header (or null); `pane`: narrower columns and smaller cards;
    // `quickReplyLabels` replace its own quick-reply lookup.
    BoardScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore, bool embedded = false,
                QWidget* headerEnd = nullptr, bool pane = false,
                std::optional<QStringList> quickReplyLabels = std::nullopt, SuppressTest suppress = {},
                FollowPage followPage = {}, QWidget* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }
    services::SignalStore& signalStore() const { return _signalStore; }
    bool embedded() const { return _embedded; }
    bool pane() const { return _pane; }
    // Pane columns are at least this wide; full ones at least 150.
    int minColumnWidth() const { return _pane ? 400 : 150; }

private:
    services::SignalRPageService& _pageService;
    services::SignalStore& _signalStore;
    bool _embedded;
    QPointer<QWidget> _headerEnd;
    bool _pane;
    std::optional<QStringList> _quickReplyLabels;
    SuppressTest _suppress;
    FollowPage _followPage;
};

}  // namespace corvane::screens
