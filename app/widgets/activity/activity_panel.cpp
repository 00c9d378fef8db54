/*
 * Paints the card behind the activity figures and builds the titled panel on it.
 * ActivityPanelFrame looks the theme up at each paint, so it keeps no colours of its own;
 * ActivityPanel derives from it and adds a column with the title row, the caption and the caller's
 * content.
 */
#include "widgets/activity/activity_panel.h"

#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"

#include <QHBoxLayout>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::widgets {

void paintActivityPanel(QPainter& painter, const QRectF& box, const ui::AppTheme& theme) {
    paintCardDecoration(painter, box, theme, 9);
}

void ActivityPanelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintActivityPanel(painter, QRectF(rect()), ui::AppThemeLookup::of(this));
}

ActivityPanel::ActivityPanel(const QString& title, const QString& caption, const QString& trailing, QWidget* content,
                             QWidget* parent)
    : ActivityPanelFrame(parent), _content(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    _title = adminLabel(title, ui::TextStyle::subtitle, QFont::Bold, this, true);
    _title->setObjectName(QStringLiteral("panelTitle"));
    _trailing = adminLabel(trailing, ui::TextStyle::label, QFont::Normal, this, false, mutedText);
    _trailing->setVisible(!trailing.isEmpty());
    // The stretch gives the title all spare width, which pushes the trailing text to the right
    // edge.
    head->addWidget(_title, 1);
    head->addWidget(_trailing, 0, Qt::AlignTop);
    column->addLayout(head);
    auto* captionLabel = adminLabel(caption, ui::TextStyle::label, QFont::Normal, this, true, mutedText);
    column->addWidget(captionLabel);
    column->addSpacing(10);
    // The panel becomes the content's parent, so the content is destroyed with it.
    content->setParent(this);
    column->addWidget(content);
}

void ActivityPanel::setTitle(const QString& title) {
    if (_title->text() != title) _title->setText(title);
}

// Visibility is set on each call, so an empty text hides the label and a later one brings it back.
void ActivityPanel::setTrailing(const QString& trailing) {
    if (_trailing->text() != trailing) _trailing->setText(trailing);
    _trailing->setVisible(!trailing.isEmpty());
}

QString ActivityPanel::title() const { return _title->text(); }

}  // namespace corvane::widgets
