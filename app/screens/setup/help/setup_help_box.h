#pragma once

// The setup help box: a question for the account service's assistant, then
// its numbered steps, a way to the named setup tab and the guide on the
// website. Only addresses on the product's own website are opened.

#include "platform/life_token.h"
#include "services/assistant/assist_service.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane::platform {
class UrlOpener;
}

namespace corvane::widgets {
class SetupSpinner;
}

namespace corvane::screens::setup {

struct SetupHelpDeps {
    // Asks one question with a fresh assistant client; null: the helper is unavailable.
    std::function<QCoro::Task<services::AssistResult<services::HelpAnswer>>(QString)> ask;
    platform::UrlOpener* urlOpener = nullptr;
    // Selects the setup tab of that name when it is shown.
    std::function<void(const QString&)> goToTab;
};

class SetupHelpBox final : public QWidget {
    Q_OBJECT

public:
    static inline const QString kUnavailable =
        QStringLiteral("This helper is not available right now. The usual way still works.");

    explicit SetupHelpBox(SetupHelpDeps deps, QWidget* parent = nullptr);
    ~SetupHelpBox() override;

    QLineEdit* question() const { return _question; }
    bool busy() const { return _busy; }
    const std::optional<services::HelpAnswer>& answer() const { return _answer; }
    const std::optional<QString>& error() const { return _error; }

    QCoro::Task<void> ask();
    // Opens the address when it is on the product's own website; logs and ignores others.
    bool openLink(const QString& address);
    void clear();

    // "Buttons" for "buttons" and so on; none for other names.
    static std::optional<QString> tabLabel(const QString& name);

signals:
    void answered();

private:
    void _redraw();

    SetupHelpDeps _deps;
    bool _busy = false;
    std::optional<services::HelpAnswer> _answer;
    std::optional<QString> _error;
    QLineEdit* _question = nullptr;
    QPushButton* _send = nullptr;
    widgets::SetupSpinner* _spinner = nullptr;
    QWidget* _panel = nullptr;
    QVBoxLayout* _panelColumn = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
