/*
 * Builds a simple board with a title, an optional control at the right end of its header and empty
 * space below, and supplies a factory for such boards. Apart from that control, the options are
 * just stored for options() to return.
 */
#include "screens/main/views/history_board.h"

#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens {

HistoryBoardPlaceholder::HistoryBoardPlaceholder(HistoryBoardOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Recent signals"), this);
    ui::setTextStyle(title, ui::TextStyle::subtitle);
    header->addWidget(title);
    header->addStretch();
    if (_options.headerEnd) {
        // Reparenting makes the board own the control and delete it.
        _options.headerEnd->setParent(this);
        header->addWidget(_options.headerEnd);
    }
    column->addLayout(header);
    column->addStretch();
}

HistoryBoardFactory placeholderHistoryBoards() {
    return [](const HistoryBoardOptions& options, QWidget* parent) -> QWidget* {
        return new HistoryBoardPlaceholder(options, parent);
    };
}

}  // namespace corvane::screens
