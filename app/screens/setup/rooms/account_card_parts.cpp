/*
 * Builds what the account cards have in common: a body around an empty holder, the emptying of
 * that holder before a refill, and a button of fixed size.
 */
#include "screens/setup/rooms/account_card_parts.h"

#include "screens/setup/rooms/section_body.h"
#include "screens/setup/shell/setup_texts.h"
#include "ui/clear_layout.h"

#include <QVBoxLayout>

namespace corvane::screens::setup {

SectionBody* holderBody(const QString& key, std::function<void()> onRetry) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(holder, kReadError, std::move(onRetry));
    body->setObjectName(key);
    return body;
}

QVBoxLayout* clearedHolder(SectionBody* body) {
    QWidget* holder = body->ready();
    // The cast is unchecked and relies on holderBody() having given the holder a QVBoxLayout, so
    // pass only bodies made there.
    auto* column = static_cast<QVBoxLayout*>(holder->layout());
    ui::clearLayout(column);
    return column;
}

// The caller picks the width; the height is 40 for all, so buttons in one row line up.
widgets::CorvButton* fixedButton(const QString& label, const QString& key, int width, widgets::CorvStyleFor style,
                                 std::function<void()> onPressed, QWidget* parent) {
    auto* button = new widgets::CorvButton(label, std::move(style), parent);
    button->setObjectName(key);
    button->setFixedWidth(width);
    button->setFixedHeight(40);
    button->setOnPressed(std::move(onPressed));
    return button;
}

}  // namespace corvane::screens::setup
