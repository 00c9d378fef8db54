#pragma once

// What the board area shows instead of buttons: the card for a login the
// backend refuses, the card for a layout that could not be loaded, and the
// line above a kept copy of the buttons.

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

// The card shown while no layout is known and the load failed: the refused
// card while the login is refused, else the load-error card.
class LayoutErrorCard final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kRefusedTitle = QStringLiteral("This login can't use this practice");
    static inline const QString kRefusedText = QStringLiteral(
        "The practice no longer lists this login as a member. An owner or admin can add you again on the Team "
        "card. Or sign out and sign in with another login.");
    static inline const QString kErrorTitle = QStringLiteral("Couldn\u2019t load buttons");
    static inline const QString kErrorText =
        QStringLiteral("You can still type a signal in the banner and send it. Retrying automatically\u2026");

    // `retry` loads again; `signOut` ends the session.
    LayoutErrorCard(std::function<void()> retry, std::function<void()> signOut, QWidget* parent = nullptr);

    void setRefused(bool refused);
    bool refused() const { return _refused; }
    // Padding 12 in a short window, else 24.
    void setShortWindow(bool shortWindow);

    QWidget* refusedCard() const { return _refusedCard; }
    QWidget* errorCard() const { return _errorCard; }

private:
    QWidget* _refusedCard;
    QWidget* _errorCard;
    QVBoxLayout* _padding;
    bool _refused = false;
};

}  // namespace corvane::screens
