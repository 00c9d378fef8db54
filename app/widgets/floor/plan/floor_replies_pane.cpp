#include "widgets/floor/plan/floor_replies_pane.h"

#include "ui/focus_guard.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_pane_parts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets::floor {

FloorRepliesPane::FloorRepliesPane(const FloorViewData& data, const FloorPageActions& pages, const PaneKit& kit) {
    setObjectName(QStringLiteral("floor-pane-replies"));
    QList<QWidget*> items;
    for (const QString& label : data.quickReplyLabels) {
        auto* button = new CorvButton(label, paneStyleFor(PaneStyle::secondary));
        button->setObjectName(QStringLiteral("floor-quick-reply"));
        // Found again by its reply to the same page, not its place: the focus does not stay on a
        // reply once another page took the answered one's place. It sends, so never a focus fallback.
        ui::FocusGuard::setIdentity(button,
                                    QStringLiteral("reply ") + label + QStringLiteral(" to ") + data.incomingPageId);
        ui::FocusGuard::setActing(button);
        button->setFontSize(15);
        button->setMinFontSize(12);
        button->setFontWeight(QFont::DemiBold);
        button->setMinHeight(56);
        button->setFixedWidth(int(kit.fullWidth()));
        auto reply = pages.onQuickReply;
        button->setOnPressed([reply, label] {
            if (reply) launchFloorAction(reply(label));
        });
        items << button;
    }
    // A section under its heading, then a rule.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(6);
    QLabel* head = kit.text(QStringLiteral("QUICK REPLY"), ui::TextStyle::small, 700, kit.colors.mutedText);
    QFont font = head->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    head->setFont(font);
    column->addWidget(head);
    column->addWidget(kit.column(items, 6));
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kit.colors.border);
    line->setPalette(palette);
    column->addItem(new QSpacerItem(0, 2));
    column->addWidget(line);
}

}  // namespace corvane::widgets::floor
