// The frame every setup dialog shares: padding, the title, the gaps of its column, and
// scrolling lists that are as tall as their rows up to a bound.

#include "widgets/setup/setup_dialog_body.h"

#include "ui/app_dialog.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::widgets {

namespace {

// Asks for the height of its content at its own width, bounded, instead of the
// scroll area's fixed guess; so a short list leaves no empty band below it.
class SetupDialogScrollArea final : public QScrollArea {
public:
    SetupDialogScrollArea(int maxHeight, QWidget* parent) : QScrollArea(parent), _maxHeight(maxHeight) {}

    QSize sizeHint() const override {
        const QSize base = QScrollArea::sizeHint();
        const QWidget* inner = widget();
        if (!inner) return base;
        const int frame = 2 * frameWidth();
        // The body column has a fixed width, known before the first layout.
        const QWidget* column = parentWidget();
        const bool fixedColumn =
            column && column->minimumWidth() > 0 && column->minimumWidth() == column->maximumWidth();
        const int width = fixedColumn ? column->minimumWidth() - frame : viewport()->width();
        const int wanted = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
        return {base.width(), std::min(wanted + frame, _maxHeight)};
    }

    // The scroll bar's own minimum would otherwise pad a one-line message.
    QSize minimumSizeHint() const override {
        const QSize base = QScrollArea::minimumSizeHint();
        return {base.width(), std::min(base.height(), sizeHint().height())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Rows shown or hidden later change what the list wants.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int _maxHeight;
};

}  // namespace

QScrollArea* dialogScrollArea(QWidget* inner, QWidget* parent, int maxHeight) {
    auto* scroll = new SetupDialogScrollArea(maxHeight, parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(maxHeight);
    scroll->setWidget(inner);
    // It takes the focus to scroll by key: a screen reader names it by its dialog.
    if (parent) scroll->setAccessibleName(parent->window()->windowTitle());
    return scroll;
}

void addDialogGap(QVBoxLayout* column, int gap) { column->addSpacing(std::max(0, gap - column->spacing())); }

QVBoxLayout* setupDialogBody(ui::AppDialog* dialog, const QString& title, QLabel** titleLabel, int width) {
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, kDialogPadding);
    auto* body = new QWidget(dialog);
    body->setFixedWidth(dialogBodyWidth(dialog->parentWidget(), width));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(kDialogRowGap);
    QLabel* heading = widgets::dialogTitle(title, body);
    heading->setObjectName(QStringLiteral("setup-dialog-title"));
    heading->setWordWrap(true);
    setTextColor(heading,
                 ui::AppThemeLookup::of(dialog->parentWidget() ? dialog->parentWidget() : dialog).surfaces().text);
    content->addWidget(heading);
    addDialogGap(content, kDialogTitleGap);
    outer->addWidget(body);
    if (titleLabel) *titleLabel = heading;
    return content;
}

}  // namespace corvane::widgets
