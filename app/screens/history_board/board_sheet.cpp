/*
 * Builds the response sheet's widgets once, in the constructor, and turns every button press into
 * a signal, so the owner decides what a choice does. The sheet itself sends nothing and does not
 * close on a press. Its replies and their button sizes are fixed at construction, so other labels
 * or another window width need a new sheet.
 */
#include "screens/history_board/board_sheet.h"

#include "ui/flow_layout.h"
#include "widgets/admin/admin_card.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::screens {

BoardSheet::BoardSheet(const QString& channelName, const QString& pageText, const QStringList& replies, int width,
                       QWidget* parent)
    : QWidget(parent), _replies(replies) {
    setObjectName(QStringLiteral("board-response-sheet"));
    setAccessibleName(channelName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* on = widgets::adminLabel(QStringLiteral("Responding on: ") + channelName, ui::TextStyle::lead,
                                   QFont::DemiBold, this, true, widgets::secondaryText);
    on->setObjectName(QStringLiteral("board-sheet-channel"));
    column->addWidget(on);
    auto* text = widgets::adminLabel(pageText, ui::TextStyle::heading, QFont::Bold, this, true);
    text->setObjectName(QStringLiteral("board-sheet-text"));
    column->addWidget(text);
    // With no replies the box is left out altogether, since an empty one would still cost the
    // column an extra 12 pixel gap.
    if (!replies.isEmpty()) {
        auto* replyBox = new QWidget(this);
        auto* flow = new ui::FlowLayout(replyBox, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // Two buttons and the 8 pixel gap between them leave 40 pixels of the window's width free:
        // 360 gives 156 each, and 2 * 156 + 8 = 320. The floor of 80 takes over for narrow
        // windows, where 200 would give only 76.
        const int buttonWidth = std::max(80, (width - 48) / 2);
        for (int i = 0; i < replies.size(); ++i) {
            const QString label = replies.at(i);
            auto* button = new widgets::CorvButton(
                label, [](const ui::AppButtons& b) { return b.accent; }, replyBox);
            // The index keeps names distinct even when two replies share a label, and
            // replyButton() relies on this prefix.
            button->setObjectName(QStringLiteral("board-sheet-reply-") + QString::number(i));
            button->setFontSize(18);
            button->setMinHeight(52);
            button->setFixedSize(buttonWidth, 52);
            // The lambda holds its own copy of the label, because the press comes long after the
            // loop variable is gone.
            button->setOnPressed([this, label] { emit replyChosen(label); });
            flow->addWidget(button);
        }
        column->addWidget(replyBox);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* ack = new widgets::CorvButton(
        QStringLiteral("Acknowledge"), [](const ui::AppButtons& b) { return b.go; }, this);
    ack->setObjectName(QStringLiteral("board-sheet-ack"));
    ack->setMinHeight(52);
    ack->setOnPressed([this] { emit acknowledgeChosen(); });
    auto* compose = new widgets::CorvButton(
        QStringLiteral("Compose\u2026"), [](const ui::AppButtons& b) { return b.neutral; }, this);
    compose->setObjectName(QStringLiteral("board-sheet-compose"));
    compose->setMinHeight(52);
    compose->setOnPressed([this] { emit composeChosen(); });
    row->addWidget(ack, 1);
    row->addWidget(compose, 1);
    column->addLayout(row);
    auto* close = new widgets::CorvButton(
        QStringLiteral("Close"), [](const ui::AppButtons& b) { return b.neutral; }, this);
    close->setObjectName(QStringLiteral("board-sheet-close"));
    close->setFixedHeight(44);
    close->setOnPressed([this] { emit closeChosen(); });
    column->addWidget(close);
}

// Matches on the name prefix as well as the label, so a reply worded "Close" is not mistaken for
// the sheet's own Close button. With duplicate labels the first match is returned, and null when
// nothing matches.
widgets::CorvButton* BoardSheet::replyButton(const QString& label) const {
    for (auto* button : findChildren<widgets::CorvButton*>())
        if (button->objectName().startsWith(QStringLiteral("board-sheet-reply-")) && button->label() == label)
            return button;
    return nullptr;
}

// Long page text wraps, so the height depends on the width and the layout has to be asked. Qt
// reads -1 as no preferred height.
int BoardSheet::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

}  // namespace corvane::screens
