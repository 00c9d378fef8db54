#include "screens/stand_ins/board_screen.h"

namespace corvane::screens {

BoardScreen::BoardScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore, bool embedded,
                         QWidget* headerEnd, bool pane, std::optional<QStringList> quickReplyLabels,
                         SuppressTest suppress, FollowPage followPage, QWidget* parent)
    : StandInScreen(QStringLiteral("boardScreen"), QStringLiteral("Board"), parent),
      _pageService(pageService),
      _signalStore(signalStore),
      _embedded(embedded),
      _headerEnd(headerEnd),
      _pane(pane),
      _quickReplyLabels(std::move(quickReplyLabels)),
      _suppress(std::move(suppress)),
      _followPage(std::move(followPage)) {
    // The screen becomes the control's parent and so deletes it with itself; null is allowed.
    if (headerEnd) headerEnd->setParent(this);
}

}  // namespace corvane::screens
