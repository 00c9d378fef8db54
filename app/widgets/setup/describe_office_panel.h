#pragma once

// The describe-office panel: a few sentences about the office, sent to the
// assistant, come back as a starter set for the host to review.

#include "models/layout/starter_set.h"
#include "platform/life_token.h"
#include "services/assistant/assist_service.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane::widgets {

// One draft request with an assistant service made for it and disposed after it.
using DescribeDraft = std::function<QCoro::Task<services::AssistResult<services::SetupDraft>>(
    QString text, std::optional<services::SetupExample> example, std::optional<QString> kind, QStringList kinds)>;

// Draft requests each with a fresh assistant service from `make`; without one, the helper is unavailable.
DescribeDraft draftWith(std::function<std::unique_ptr<services::AssistService>()> make);

class DescribeOfficePanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLimit = services::AssistService::kDraftLimit;

    DescribeOfficePanel(DescribeDraft draft, std::function<void(models::StarterSet)> onDraft,
                        std::optional<models::StarterKind> kind, bool compact, QWidget* parent = nullptr);
    ~DescribeOfficePanel() override;

    QPlainTextEdit* field() const { return _description; }
    bool busy() const { return _busy; }
    const std::optional<QString>& problem() const { return _problem; }
    void setKind(std::optional<models::StarterKind> kind) { _kind = kind; }

    // The build button's press: sends the description, then hands the draft on.
    QCoro::Task<void> build();

    // The starter a draft makes: the draft's kind when it names one, else the
    // panel's, else a dental office; its columns cleaned and cut.
    static models::StarterSet starterOf(const services::SetupDraft& draft, std::optional<models::StarterKind> kind);

private:
    void _redraw();

    DescribeDraft _draft;
    std::function<void(models::StarterSet)> _onDraft;
    std::optional<models::StarterKind> _kind;
    bool _busy = false;
    std::optional<QString> _problem;
    QPlainTextEdit* _description = nullptr;
    QLabel* _problemLine = nullptr;
    QPushButton* _button = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets
