/*
 * Lays out a starter set as read-only text and chips, built once in the constructor from the
 * widget's own copy of the set. The two static text functions need no widget, so the sentences can
 * be had on their own.
 */
#include "widgets/setup/starter_preview.h"

#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/setup/setup_cards.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

namespace {

QString lowerLabel(const models::StarterSet& set) { return models::StarterKindInfo::label(set.kind()).toLower(); }

QLabel* chip(const QString& text, const ui::AppTheme& theme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    ui::setTextStyle(label, ui::TextStyle::body, QFont::DemiBold);
    // The colours are written into the style sheet when the chip is built. name() yields
    // "#rrggbb", so an alpha value would not carry over.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; "
                       "padding: 6px 10px; color: %3; }")
            .arg(theme.surfaces().panelTop.name(), theme.surfaces().panelBorder.name(), theme.surfaces().text.name()));
    return label;
}

// The bottom margin of 10 separates one block from the next, because the preview's own column has
// no spacing. An empty list leaves the title with no chips under it.
QWidget* block(const QString& title, const QStringList& labels, const ui::AppTheme& theme, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);
    // 12.5 points rounds to 13 px here; bold and muted like the other small titles.
    column->addWidget(themedLabel(title, ui::TextStyle::meta, TextRole::muted, box, QFont::Bold));
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    for (const QString& label : labels) flow->addWidget(chip(label, theme, chips));
    column->addWidget(chips);
    return box;
}

}  // namespace

QString StarterPreview::introText(const models::StarterSet& set) {
    return QStringLiteral("A ") + lowerLabel(set) + QStringLiteral(" setup. You can change any of it later in Setup.");
}

// With the room states "Ready" and "Busy" the text begins "Plus room states (Ready, Busy), quick
// replies".
QString StarterPreview::extrasText(const models::StarterSet& set) {
    return QStringLiteral("Plus room states (") + set.roomStates().join(QStringLiteral(", ")) +
           QStringLiteral("), quick replies and lists for a ") + lowerLabel(set) + QStringLiteral(".");
}

StarterPreview::StarterPreview(models::StarterSet set, QWidget* parent) : QWidget(parent), _set(std::move(set)) {
    setObjectName(QStringLiteral("starter-preview"));
    // One lookup serves all the chips. The parent is asked first, and the widget itself only when
    // it has none.
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // From here on the code must read _set: the parameter was moved from in the initialiser list.
    QLabel* intro = themedLabel(introText(_set), ui::TextStyle::meta, TextRole::muted, this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(10);
    column->addWidget(block(QStringLiteral("WHO GETS PAGED"), _set.who(), theme, this));
    column->addWidget(block(QStringLiteral("WHAT YOU PAGE FOR"), _set.what(), theme, this));
    column->addWidget(block(QStringLiteral("ROOMS (a floor plan is drawn from these)"), _set.where(), theme, this));
    QLabel* extras = themedLabel(extrasText(_set), ui::TextStyle::small, TextRole::muted, this);
    extras->setWordWrap(true);
    column->addWidget(extras);
}

}  // namespace corvane::widgets
