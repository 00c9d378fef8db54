/*
 * Builds two message cards for when there is no board to press and shows exactly one of them at a
 * time. Both sit in one centred column inside a scroll area, so a window too short for the text
 * scrolls instead of cutting it off. The constructor makes both cards up front and gives their
 * buttons the caller's callbacks. After that, setRefused only switches which card is visible and
 * setShortWindow only changes the margins.
 */
#include "screens/main/board/board_cards.h"

#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

constexpr int kCardWidth = 360;
constexpr int kCardButtonHeight = 56;

QLabel* cardLabel(const QString& text, ui::TextStyle style, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    ui::setTextStyle(label, style, weight);
    return label;
}

// `style` is a function that picks an entry out of ui::AppButtons, not a fixed set of colours.
// `key` becomes the object name, by which findChild can reach the button.
widgets::CorvButton* cardButton(const QString& text, widgets::CorvStyleFor style, const QString& key,
                                std::function<void()> onPressed, QWidget* parent) {
    auto* button = new widgets::CorvButton(text, std::move(style), parent);
    button->setObjectName(key);
    button->setFixedHeight(kCardButtonHeight);
    button->setMinHeight(kCardButtonHeight);
    button->setOnPressed(std::move(onPressed));
    return button;
}

}  // namespace

LayoutErrorCard::LayoutErrorCard(std::function<void()> retry, std::function<void()> signOut, QWidget* parent)
    : QWidget(parent), _refusedCard(new QWidget), _errorCard(new QWidget), _padding(nullptr) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the inner widget follow the viewport's width, which the side stretches need for
    // centring and the labels for wrapping.
    scroll->setWidgetResizable(true);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    _padding = new QVBoxLayout(inner);
    _padding->setContentsMargins(24, 24, 24, 24);
    _padding->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* column = new QWidget(inner);
    column->setMaximumWidth(kCardWidth);
    // A vertical Maximum policy stops the column at its size hint, so the spare height goes to the
    // stretches above and below it.
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(_refusedCard);
    stack->addWidget(_errorCard);
    // The stretch of 360 against 1 and 1 gives the column nearly all the width until its maximum
    // stops it. With 952 available it stays at 360 and the sides share the other 592; with 252 it
    // takes about 250.
    row->addWidget(column, kCardWidth);
    row->addStretch(1);
    _padding->addLayout(row);
    _padding->addStretch(1);
    scroll->setWidget(inner);
    // The scroll area paints the inner widget's background unless told not to.
    inner->setAutoFillBackground(false);

    // The refused card.
    _refusedCard->setObjectName(QStringLiteral("layout-refused"));
    auto* refused = new QVBoxLayout(_refusedCard);
    refused->setContentsMargins(0, 0, 0, 0);
    refused->setSpacing(0);
    refused->addWidget(cardLabel(kRefusedTitle, ui::TextStyle::headline, QFont::ExtraBold, _refusedCard));
    refused->addSpacing(8);
    refused->addWidget(cardLabel(kRefusedText, ui::TextStyle::meta, QFont::Normal, _refusedCard));
    refused->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // `retry` is copied here because the load-error card's button still needs it; that later use
    // moves it.
    buttons->addWidget(cardButton(
        QStringLiteral("Try again"), [](const ui::AppButtons& b) { return b.go; }, QStringLiteral("refused-retry"),
        retry, _refusedCard));
    buttons->addWidget(cardButton(
        QStringLiteral("Sign out"), [](const ui::AppButtons& b) { return b.neutral; },
        QStringLiteral("refused-sign-out"), std::move(signOut), _refusedCard));
    refused->addLayout(buttons);

    // The load-error card.
    _errorCard->setObjectName(QStringLiteral("layout-load-error"));
    auto* error = new QVBoxLayout(_errorCard);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(0);
    error->addWidget(cardLabel(kErrorTitle, ui::TextStyle::headline, QFont::ExtraBold, _errorCard));
    error->addSpacing(8);
    error->addWidget(cardLabel(kErrorText, ui::TextStyle::meta, QFont::Normal, _errorCard));
    error->addSpacing(24);
    error->addWidget(cardButton(
        QStringLiteral("Retry"), [](const ui::AppButtons& b) { return b.go; }, QStringLiteral("layout-retry"),
        std::move(retry), _errorCard));

    // Goes through the setter so that the flag and the visible card agree from the start.
    setRefused(false);
}

void LayoutErrorCard::setRefused(bool refused) {
    _refused = refused;
    _refusedCard->setVisible(refused);
    _errorCard->setVisible(!refused);
}

void LayoutErrorCard::setShortWindow(bool shortWindow) {
    const int pad = shortWindow ? 12 : 24;
    _padding->setContentsMargins(pad, pad, pad, pad);
}

}  // namespace corvane::screens
