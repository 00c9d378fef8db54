/*
 * Shows the account's emergency buttons and sends a page when one is tapped. Opening first
 * restores the saved layout from the cache and then loads the current one; a change event for the
 * shown layout loads again silently. The coroutines load and send only change the state members
 * and then call _refresh, which derives every visible widget from them. Each checks after its wait
 * that the screen still lives, and load also drops an answer that a newer load has overtaken.
 */
#include "screens/emergency/emergency_screen.h"

#include "platform/unawaited_task.h"
#include "screens/emergency/emergency_grid.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/boot_spinner.h"
#include "widgets/emergency_parts.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::screens {

EmergencyScreen::EmergencyScreen(services::SignalRPageService& pageService, platform::PreferenceStore& prefs,
                                 QWidget* parent)
    : QWidget(parent), _pageService(&pageService), _cache(prefs) {
    setObjectName(QStringLiteral("emergencyScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Emergency screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    _banner = new widgets::EmergencyBanner(this);
    _banner->setOnTap([this] {
        // The label is copied into send's own parameter, so clearing _failed during the retry does
        // not touch it. Without a recorded failure a tap does nothing.
        if (_failed) platform::startUnawaited(send(*_failed), QStringLiteral("Emergency retry"));
    });
    column->addWidget(_banner);
    _notice = widgets::adminLabel(QString(), ui::TextStyle::body, QFont::Normal, this, true, widgets::mutedText);
    _notice->setObjectName(QStringLiteral("emergency-saved-notice"));
    column->addWidget(_notice);
    column->addWidget(widgets::adminHeader(QStringLiteral("Emergency"), ui::TextStyle::hero, QFont::ExtraBold,
                                           {widgets::backButton(this, 96)}, this));

    _body = new QStackedWidget(this);
    // Must be the first page of the stack: _refresh selects the spinner by index 0.
    _spinner = widgets::addSpinnerPage(_body);
    _spinner->setColor(ui::sharedMarks().emergencyCross);
    // Shared by the failure and the empty page. Passing false makes it a visible load, so the
    // spinner replaces the message while it runs.
    const auto reload = [this] { platform::startUnawaited(load(false), QStringLiteral("Emergency load")); };
    _failure = new widgets::EmergencyMessage(
        {QStringLiteral("Could not load the emergency buttons."),
         QStringLiteral("They come from the shared account layout. Check your connection.")},
        reload);
    _failure->setObjectName(QStringLiteral("emergency-load-failure"));
    _body->addWidget(_failure);
    _empty = new widgets::EmergencyMessage({QStringLiteral("No emergency buttons configured yet."),
                                            QStringLiteral("Add them in Setup, on the Buttons tab.")},
                                           reload);
    _empty->setObjectName(QStringLiteral("emergency-empty"));
    _body->addWidget(_empty);
    _grid = new EmergencyGrid;
    _body->addWidget(_grid);
    column->addWidget(_body, 1);

    // A change to the shown layout refreshes it silently; other layouts are not ours.
    connect(&pageService.events(), &services::PageEvents::layoutUpdates, this, [this](const QString& layoutId) {
        // While no layout is held there is no id to compare, so the event is ignored.
        if (!widgets::isRouteShown(this) || !_layout || _layout->layoutId() != layoutId) return;
        platform::startUnawaited(load(true), QStringLiteral("Emergency refresh"));
    });
    // Shows the spinner straight away, since _loading starts out true, before the restore begins.
    _refresh();
    platform::startUnawaited(_restoreThenLoad(), QStringLiteral("Emergency restore"));
}

// Ends the life token that load, send and the restore watch, so one resumed later returns before
// it touches a member.
EmergencyScreen::~EmergencyScreen() { _life.end(); }

services::SignalRPageService* EmergencyScreen::pageService() const { return _pageService.data(); }

// Pads both parts to two digits on the 24-hour clock: 7 hours and 5 minutes give 07:05.
QString EmergencyScreen::_hhmm(const QDateTime& time) {
    return QStringLiteral("%1:%2")
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

// A confirmation at 14:05 local time gives "Showing saved emergency buttons. Last confirmed
// 14:05."
QString EmergencyScreen::savedNotice(const std::optional<models::Timestamp>& confirmedAt) {
    const QString when = confirmedAt ? QStringLiteral("Last confirmed ") + _hhmm(confirmedAt->toLocalTime())
                                     : QStringLiteral("Last confirmed: unknown");
    return QStringLiteral("Showing saved emergency buttons. ") + when + QStringLiteral(".");
}

QCoro::Task<void> EmergencyScreen::_restoreThenLoad() {
    const platform::LifeWatch life = _life.watch();
    // A missing or damaged copy reads as none.
    std::optional<services::CachedEmergencyLayout> record = _cache.read();
    if (!life.alive()) co_return;
    _cached = record;
    // The saved copy only fills a gap; a layout already on screen is not replaced by it.
    if (record && !_layout) {
        _layout = record->layout;
        _confirmedAt = record->confirmedAt;
        _showingCached = true;
        _loading = false;
        _refresh();
    }
    // With saved buttons on screen the first load is silent.
    QCoro::Task<void> loading = load(_layout.has_value());
    co_await std::move(loading);
}

QCoro::Task<void> EmergencyScreen::load(bool isRefresh) {
    const platform::LifeWatch life = _life.watch();
    // Numbers the loads so that only the newest may apply its result. If load 1 is still waiting
    // when load 2 starts, the counter is 2, and load 1 ends with loadFinished(false) whichever
    // answers first.
    const int generation = ++_loadGeneration;
    if (!isRefresh) {
        _loading = true;
        _refresh();
    }
    QPointer<services::SignalRPageService> page = _pageService;
    std::optional<models::Layout> layout;
    // If the service is gone, layout stays empty and the code below treats it like a fetch that
    // brought nothing.
    if (page) layout = co_await page->layouts().emergencyLayout();
    if (!life.alive()) co_return;
    if (generation != _loadGeneration) {
        emit loadFinished(false);
        co_return;
    }
    if (!layout) {
        // Keep what is shown (it may be fresher than the copy read at opening), with
        // the time it was last confirmed; only with nothing shown fall back to the copy.
        if (!_layout && _cached) {
            _layout = _cached->layout;
            _confirmedAt = _cached->confirmedAt;
        }
        _showingCached = _layout.has_value();
    } else {
        // Recorded first, because the time shown is then read back from the cache.
        _cache.recordSuccess(*layout);
        _confirmedAt = _cache.confirmedAt();
        _layout = layout;
        _showingCached = false;
    }
    // Cleared before _refresh, as bodyName answers "spinner" for as long as it is set.
    _loading = false;
    _refresh();
    emit loadApplied();
    emit loadFinished(true);
}

QCoro::Task<void> EmergencyScreen::send(QString label) {
    // One page at a time: a second tap during a send returns without a sendFinished signal.
    if (_sending) co_return;
    const platform::LifeWatch life = _life.watch();
    // Looked up before the wait and held by guarded pointers, since either may be gone when the
    // post is answered.
    QPointer<ui::SnackBarMessenger> messenger(ui::SnackBarMessenger::of(this));
    QPointer<ui::Navigator> navigator(ui::Navigator::of(this));
    QPointer<services::SignalRPageService> page = _pageService;
    _sending = true;
    _refresh();
    // The same emergency again after a failed post: the same page, which peers already have.
    const QString resend = _failed && *_failed == label ? _failedSignalId : QString();
    services::PageSendResult result;
    if (page) result = co_await page->sendEmergency(label, resend);
    if (!life.alive()) co_return;
    _sending = false;
    if (result.posted) {
        // A successful send of any label clears the failure, so the banner goes even if it stood
        // for another button.
        _failed.reset();
        _failedSignalId.clear();
    } else {
        _failed = label;
        // A failed retry that brings no id keeps the one it was sent with. If the first post fails
        // with id A and the retry fails with an empty id, A remains for the next try.
        _failedSignalId = result.signalId.isEmpty() ? resend : result.signalId;
    }
    _refresh();
    emit sendFinished(result.posted);
    if (!result.posted) co_return;
    if (messenger) {
        ui::SnackBar bar;
        bar.text = QStringLiteral("Emergency sent: ") + label;
        bar.duration = std::chrono::seconds(2);
        bar.key = QStringLiteral("emergency-sent");
        messenger->show(bar);
    }
    // Pops only while this screen is the current one; otherwise the pop would close whatever lies
    // on top.
    if (navigator && navigator->isCurrent(this)) navigator->pop();
}

QList<models::LayoutItem> EmergencyScreen::_buttons() const {
    // Only the first item set is shown; further sets are ignored.
    if (!_layout || _layout->itemSets().isEmpty()) return {};
    return _layout->itemSets().first().items();
}

QString EmergencyScreen::bodyName() const {
    // The order of these tests matters: a visible load hides even a held layout, and an empty
    // button list counts only once a layout exists.
    if (_loading) return QStringLiteral("spinner");
    if (!_layout) return QStringLiteral("failure");
    if (_buttons().isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("grid");
}

// Asks for visibility relative to this screen, so the answer is right even while the screen itself
// is not shown.
QString EmergencyScreen::noticeText() const { return _notice->isVisibleTo(this) ? _notice->text() : QString(); }

// The single place where state becomes widgets; call it after changing any of the state members it
// reads.
void EmergencyScreen::_refresh() {
    _banner->setVisible(_failed.has_value());
    _banner->setEnabled(!_sending);
    _notice->setVisible(_showingCached);
    if (_showingCached) _notice->setText(savedNotice(_confirmedAt));
    const QString body = bodyName();
    _spinner->setRunning(body == QStringLiteral("spinner"));
    if (body == QStringLiteral("spinner")) {
        _body->setCurrentIndex(0);
    } else if (body == QStringLiteral("failure")) {
        _body->setCurrentWidget(_failure);
    } else if (body == QStringLiteral("empty")) {
        _body->setCurrentWidget(_empty);
    } else {
        QStringList labels;
        for (const models::LayoutItem& item : _buttons()) labels << item.value();
        // The grid's buttons keep this callback, so it holds a guarded pointer instead of a bare
        // this.
        QPointer<EmergencyScreen> self(this);
        _grid->setLabels(labels, [self](const QString& label) {
            if (self) platform::startUnawaited(self->send(label), QStringLiteral("Emergency send"));
        });
        _body->setCurrentWidget(_grid);
    }
    // Runs after setLabels and for every body, so the grid's sending state is current before it is
    // next shown.
    _grid->setSending(_sending);
}

void EmergencyScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
