#pragma once

// How the office paged over the last 7, 30 or 90 days, as the account service
// counted it: tiles, the week's summary, pages per day, answer time by hour,
// the busiest rooms, who gets paged and what is asked most.

#include "platform/life_token.h"
#include "services/activity/activity_service.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QVBoxLayout;

namespace corvane::screens {

using ActivityServiceFactory = std::function<std::unique_ptr<services::ActivityService>()>;

class ActivityScreen final : public QWidget {
    Q_OBJECT

public:
    explicit ActivityScreen(ActivityServiceFactory makeService, QWidget* parent = nullptr);
    ~ActivityScreen() override;

    int days() const { return _days; }
    const std::optional<services::ActivityResult>& result() const { return _result; }
    bool summarising() const { return _summarising; }

    void setDays(int days);

signals:
    void resultApplied();
    // Every answer, applied or dropped as stale.
    void answerArrived(int days);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _load();
    void _body();
    services::ActivityService& _client();

    ActivityServiceFactory _makeService;
    std::unique_ptr<services::ActivityService> _service;
    int _days = 30;
    std::optional<services::ActivityResult> _result;
    bool _summarising = false;
    bool _summaryAsked = false;
    // Only the newest period's answer is shown.
    int _generation = 0;

    QWidget* _bodyWidget = nullptr;
    QVBoxLayout* _list = nullptr;
    QBoxLayout* _sideBySide = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
