/*
 * Draws a header chip whose glyph, word and hints name what a press will do, not the present
 * state. setState rewrites all of them from its two flags, and the constructor calls it so the
 * chip starts with a text.
 */
#include "screens/main/views/mini_button.h"

#include "ui/theme/text_styles.h"

namespace corvane::screens {

MiniButton::MiniButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("mini-button"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setState(false, false);
}

void MiniButton::setState(bool panelShows, bool narrow) {
    // Open-in-full while the panel shows, else close-to-small.
    const QString glyph = panelShows ? QStringLiteral("\u2922") : QStringLiteral("\u2921");
    const QString word = panelShows ? QStringLiteral("Full") : QStringLiteral("Mini");
    setText(narrow ? glyph : glyph + QStringLiteral(" ") + word);
    if (narrow)
        ui::setTextStyle(this, ui::TextStyle::subtitle, QFont::Normal);
    else
        ui::setTextStyle(this, ui::TextStyle::body);
    setAccessibleName(panelShows ? QStringLiteral("Leave the small window")
                                 : QStringLiteral("Shrink to a small window"));
    // Must follow setAccessibleName, or the tooltip would show the previous state's words.
    setToolTip(accessibleName());
}

}  // namespace corvane::screens
