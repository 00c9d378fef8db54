/*
 * Loads the activity figures for the chosen period and draws them. The constructor and setDays
 * each draw the body and then start _load, which stores the answer in _result and draws again.
 * _body rebuilds the whole list from _result, _days and _summarising, so a state change shows only
 * once _body is called after it. A generation counter drops answers that a newer request has
 * overtaken, and the life watch stops a load whose screen has gone.
 */
#include "screens/activity/activity_screen.h"

#include "platform/unawaited_task.h"
#include "screens/activity/activity_charts.h"
#include "screens/activity/activity_rules.h"
#include "services/activity/activity_formatters.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/activity/activity_panel.h"
#include "widgets/activity/activity_tiles.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvane::screens {
ActivityScreen::ActivityScreen(ActivityServiceFactory makeService, QWidget* parent)
    : QWidget(parent), _makeService(std::move(makeService)) {
    setObjectName(QStringLiteral("activityScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Activity screen"));
    const widgets::AdminPage page =
        widgets::adminPage(this, widgets::adminHeader(QStringLiteral("Activity"), ui::TextStyle::hero, QFont::ExtraBold,
                                                      {widgets::backButton(this, 90)}, this));
    _bodyWidget = page.body;
    _list = page.list;
    // The chips are built again with the figures: the focus stays on the chosen period's.
    ui::FocusGuard::setHome(_bodyWidget, [this]() -> QWidget* {
        // The name is built from _days at the time of the call, so after setDays it means the
        // newly chosen chip. Null when no visible chip carries that name.
        for (QWidget* chip :
             _bodyWidget->findChildren<QWidget*>(QStringLiteral("activity-period-") + QString::number(_days)))
            if (chip->isVisible()) return chip;
        return nullptr;
    });
    // Drawn before the load starts: the task runs inside the call up to its first wait, and
    // _result is still empty, so this is the progress bar.
    _body();
    platform::startUnawaited(_load(), QStringLiteral("Activity"));
}

// The life ends before the service is disposed, so a load resumed from then on finds it over and
// returns without touching a member.
ActivityScreen::~ActivityScreen() {
    _life.end();
    if (_service) _service->dispose();
}

// Made on first use and kept for the screen's lifetime. Calling an empty factory would throw,
// which is why _load returns early without one.
services::ActivityService& ActivityScreen::_client() {
    if (!_service) _service = _makeService();
    return *_service;
}

void ActivityScreen::setDays(int days) {
    if (days == _days) return;
    _days = days;
    _body();
    platform::startUnawaited(_load(), QStringLiteral("Activity"));
}

QCoro::Task<void> ActivityScreen::_load() {
    const platform::LifeWatch life = _life.watch();
    // The first load takes 1; choosing 7 and then 90 days takes 2 and 3. When the answer for 7
    // arrives, 2 no longer equals 3 and it is dropped, whichever order the answers come in.
    const int generation = ++_generation;
    if (!_makeService) co_return;
    // Copied before the wait, since _days may have changed by the time the answer arrives.
    const int days = _days;
    services::ActivityResult result = co_await _client().load(days);
    // Checked first after each wait: the screen may have been destroyed meanwhile, and reading a
    // member would then be invalid.
    if (!life.alive()) co_return;
    emit answerArrived(days);
    // An answer for a period chosen before the latest one is stale: the newest request wins.
    if (generation != _generation) co_return;
    _result = result;
    _body();
    emit resultApplied();
    // The summary is asked for at most once per screen, as _summaryAsked is never reset; later
    // period changes do not ask again.
    if (!_result->data || !_result->data->summaryDue || _summaryAsked) co_return;
    _summaryAsked = true;
    // Makes _body show the summary box while there is no summary yet.
    _summarising = true;
    _body();
    const std::optional<services::ActivitySummary> summary = co_await _client().summary();
    if (!life.alive()) co_return;
    // Cleared even when no summary came, so the redraw below does not keep a waiting box.
    _summarising = false;
    // _result is read again because a period change may have replaced it during the wait. The
    // summary goes to the data held now, and is dropped if that load failed.
    if (summary && _result && _result->data) {
        services::ActivityResult withSummary;
        withSummary.data = _result->data->withSummary(*summary);
        _result = withSummary;
    }
    _body();
}

void ActivityScreen::_body() {
    ui::clearLayout(_list);
    // Reset with the list, so a resize after one of the early returns below finds null and not the
    // row of the body just removed.
    _sideBySide = nullptr;
    QWidget* parent = _bodyWidget;
    // _result never becomes empty again once set, so the progress bar shows only until the first
    // answer is applied.
    if (!_result) {
        auto* progress = new QProgressBar(parent);
        progress->setObjectName(QStringLiteral("activity-progress"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(200);
        // Stretches of 1 above and 2 below leave a third of the spare height over the bar.
        _list->addStretch(1);
        _list->addWidget(progress, 0, Qt::AlignHCenter);
        _list->addStretch(2);
        return;
    }
    if (!_result->data) {
        const bool forbidden = _result->failure == services::ActivityFailure::forbidden;
        auto* text = widgets::adminLabel(
            forbidden ? QStringLiteral("Only owners and admins can see the activity.")
                      : QStringLiteral("The activity could not be loaded. Check the connection and try again."),
            ui::TextStyle::subtitle, QFont::Normal, parent, true, widgets::secondaryText);
        text->setObjectName(QStringLiteral("activity-failure"));
        text->setAlignment(Qt::AlignCenter);
        _list->addStretch(1);
        _list->addWidget(text);
        _list->addStretch(2);
        return;
    }
    const services::ActivityData& d = *_result->data;
    // Both conditions are needed: a period with 0 pages but a known first day still gets the full
    // body, and with it the buttons to choose another period.
    if (d.pages == 0 && !d.firstDay) {
        _list->addWidget(widgets::activityEmptyNote(parent));
        _list->addStretch(1);
        return;
    }
    // Header: the period's title and the segments, wrapping when narrow.
    auto* header = new QWidget(parent);
    auto* headerRow = new ui::FlowLayout(header, 12, 8);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(widgets::adminLabel(QStringLiteral("Last ") + QString::number(_days) + QStringLiteral(" days"),
                                             ui::TextStyle::title, QFont::Bold, header));
    auto* segments = new QWidget(header);
    segments->setObjectName(QStringLiteral("activity-period"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    for (int value : {7, 30, 90}) {
        auto* segment = new QPushButton(QString::number(value) + QStringLiteral(" days"), segments);
        segment->setObjectName(QStringLiteral("activity-period-") + QString::number(value));
        segment->setCheckable(true);
        // The buttons are new on every rebuild, so the checked one is set from _days each time.
        segment->setChecked(value == _days);
        const QColor on = theme.status().highlight;
        segment->setStyleSheet(
            QStringLiteral(
                "QPushButton { padding: 6px 14px; border: 1px solid %1; color: %2; background: transparent; }"
                "QPushButton:checked { background: %3; color: %4; }")
                .arg(on.name(), theme.surfaces().text.name(), on.name(), theme.surfaces().base.name()));
        connect(segment, &QPushButton::clicked, this, [this, value] {
            // Re-checks the selected one: choosing it again does nothing.
            setDays(value);
            // A click on a checkable button toggles it, so clicking the chosen period unchecks it.
            // setDays returns early in that case, and only this rebuild restores the check.
            _body();
        });
        segmentRow->addWidget(segment);
    }
    headerRow->addWidget(segments);
    _list->addWidget(header);

    if (d.summary || _summarising) _list->addWidget(new widgets::ActivitySummaryBox(d.summary, parent));
    _list->addWidget(new widgets::ActivityTiles(d, parent));
    _list->addWidget(new widgets::ActivityPanel(
        QStringLiteral("Pages per day"), QStringLiteral("Weekdays in color, weekends in gray."),
        services::thousands(d.pages) + QStringLiteral(" pages"), makeDaysChart(d.perDay), parent));
    const QString hoursTitle = d.slowestHour
                                   ? QStringLiteral("Pages wait longest from ") + services::hourRange(d.slowestHour->h)
                                   : QStringLiteral("Answer time by hour");
    // Stays empty without a slowest hour, so the title and the chart agree on whether there is one
    // to point out.
    std::optional<qint64> slowestMed;
    if (d.slowestHour) slowestMed = d.slowestHour->med;
    _list->addWidget(new widgets::ActivityPanel(
        hoursTitle, QStringLiteral("Dot: median time to acknowledge. Line: how long until 9 in 10 were answered."),
        QString(), makeHoursChart(d.perHour, slowestMed), parent));

    auto* pair = new QWidget(parent);
    pair->setObjectName(QStringLiteral("activity-rooms-people"));
    // A screen width of 684 gives 640 and a row; 683 gives a column. Later resizes measure the
    // body widget itself.
    _sideBySide =
        new QBoxLayout(panelsSideBySide(width() - 44) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, pair);
    _sideBySide->setContentsMargins(0, 0, 0, 0);
    _sideBySide->setSpacing(12);
    // At most 8 bars; mid returns a shorter list as it is. The cut keeps the first two rooms, the
    // ones the title and the highlight are about.
    auto* rooms = new widgets::ActivityPanel(roomsTitle(d), QStringLiteral("Pages by room button."), QString(),
                                             makeCountBars(d.rooms.mid(0, 8), roomsHighlight(d), false), pair);
    rooms->setObjectName(QStringLiteral("activity-rooms"));
    auto* people = new widgets::ActivityPanel(QStringLiteral("Who gets paged"),
                                              QStringLiteral("Pages per person, and their median answer time."),
                                              QString(), makeCountBars(d.people.mid(0, 8), 0, true), pair);
    // Equal stretch shares the width in a row, and the top alignment keeps the shorter panel at
    // its own height.
    _sideBySide->addWidget(rooms, 1, Qt::AlignTop);
    _sideBySide->addWidget(people, 1, Qt::AlignTop);
    _list->addWidget(pair);
    // Left out when empty, unlike the rooms and people panels, which are added regardless.
    if (!d.actions.isEmpty())
        _list->addWidget(new widgets::ActivityPanel(QStringLiteral("What is asked most"),
                                                    QStringLiteral("Pages by request button."), QString(),
                                                    makeCountBars(d.actions.mid(0, 6), 0, false), parent));
    QString closing = QStringLiteral("Counted by the Corvane apps");
    if (d.firstDay) closing += QStringLiteral(" since ") + services::dayLabel(*d.firstDay);
    closing += QStringLiteral(
        ". Only times and your own button labels are kept; typed words never leave the screen. "
        "The summary is written from these totals.");
    _list->addWidget(
        widgets::adminLabel(closing, ui::TextStyle::label, QFont::Normal, parent, true, widgets::mutedText));
    // Takes the leftover height, so the panels stay together at the top.
    _list->addStretch(1);
}

void ActivityScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Null while the progress bar, the failure text or the empty note is shown. Otherwise only the
    // direction changes, with no rebuild of the body.
    if (_sideBySide)
        _sideBySide->setDirection(panelsSideBySide(_bodyWidget->width()) ? QBoxLayout::LeftToRight
                                                                         : QBoxLayout::TopToBottom);
}

void ActivityScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The brush is made for the whole rectangle and not just the exposed part, so a partial
    // repaint matches what is already there.
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
