#pragma once

// What the main screen hands a board of recent pages, and a stand-in board
// used until the board screen itself is mounted here.

#include "models/signals/signal_notification.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace corvane::screens {

struct HistoryBoardOptions {
    bool embedded = true;
    // The control at the right end of the board's header; may be null.
    QWidget* headerEnd = nullptr;
    // The pane's board takes a wider minimum column.
    bool pane = false;
    QStringList quickReplyLabels;
    // While true the board does not show its own "sent" note (a live undo bar wins).
    std::function<bool()> suppressSentNote;
    std::function<void(const models::NotifySignalBroadcasted&)> followPage;
};

using HistoryBoardFactory = std::function<QWidget*(const HistoryBoardOptions& options, QWidget* parent)>;

class HistoryBoardPlaceholder final : public QWidget {
    Q_OBJECT

public:
    HistoryBoardPlaceholder(HistoryBoardOptions options, QWidget* parent = nullptr);
    const HistoryBoardOptions& options() const { return _options; }

private:
    HistoryBoardOptions _options;
};

// The stand-in factory.
HistoryBoardFactory placeholderHistoryBoards();

}  // namespace corvane::screens
