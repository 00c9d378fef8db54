/*
 * Hosts a state's widgets on a content child and turns them into a picture without a visible
 * window. A state places its widgets with centre, column or fill and drives them with waitUntil
 * and settle, both of which run the event loop. stillShot then freezes the animations, sends the
 * posted events and grabs, over and over, until two grabs in a row agree or time runs out.
 */
#include "shot_stage.h"

#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/boot_spinner.h"
#include "widgets/setup/setup_cards.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::shots {

ShotStage::ShotStage(QSize size, models::ThemePack pack) {
    setAttribute(Qt::WA_DontShowOnScreen);
    // A setter that switches nothing: pack choosers show as usable, as in the app.
    new ui::AppThemeScope(this, ui::themeFor(pack), ui::PackSetter([](models::ThemePack) {}));
    _content = new QWidget(this);
    _messenger = new ui::SnackBarMessenger(
        this, ui::SnackBarTimings{std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    // resizeEvent uses _content, so the child must exist before any resize event can arrive.
    resize(size);
}

void ShotStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _content->setGeometry(rect());
}

void ShotStage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

void ShotStage::centre(QWidget* control, int width) { column({control}, width); }

void ShotStage::column(const QList<QWidget*>& controls, int width, int spacing) {
    auto* layout = new QVBoxLayout(_content);
    layout->setSpacing(spacing);
    layout->addStretch();
    for (QWidget* control : controls) {
        // Equal minimum and maximum widths mean the control already has a fixed width, which it
        // keeps.
        const bool fixed = control->minimumWidth() == control->maximumWidth();
        // Leaves 24 pixels of the stage free: a width of 460 stays 460 on a 1280 stage but becomes
        // 396 on a 420 one.
        if (width > 0 && !fixed) control->setFixedWidth(std::min(width, this->width() - 24));
        layout->addWidget(control, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

void ShotStage::fill(QWidget* screen) {
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
}

bool ShotStage::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of 0.
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ShotStage::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShotStage::freezeAnimations() {
    for (QAbstractAnimation* animation : findChildren<QAbstractAnimation*>()) {
        // A group sets its members' times itself.
        if (animation->group() || animation->state() == QAbstractAnimation::Stopped) continue;
        // An endless animation has no total duration to jump to, so it is held halfway through one
        // loop: 600 ms into a loop of 1200.
        if (animation->loopCount() < 0) {
            animation->pause();
            animation->setCurrentTime(animation->duration() / 2);
        } else {
            animation->setCurrentTime(animation->totalDuration());
        }
    }
    // The spinners turn on timers of their own.
    for (auto* spinner : findChildren<widgets::BootSpinner*>()) spinner->setAngleForFrame(0);
    for (auto* spinner : findChildren<widgets::SetupSpinner*>()) spinner->setAngleForFrame(0);
}

namespace {

// Runs what is posted (layouts, deferred updates and deletes) without waiting
// for timers, so nothing scheduled can move between this and the grab.
void flushPosted() {
    // Handling one event can post another, hence several rounds; the fixed count ends the loop
    // even if a widget keeps posting. Deferred deletes have to be asked for by type.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

QPixmap ShotStage::stillShot(bool* still, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    freezeAnimations();
    flushPosted();
    QImage last = grab().toImage();
    if (still) *still = false;
    while (clock.elapsed() < timeoutMs) {
        // Timers run during this pause, so anything still moving shows up as a difference. They
        // may also start new animations, which is why the freeze is repeated before the next grab.
        settle(60);
        freezeAnimations();
        flushPosted();
        const QImage next = grab().toImage();
        if (next == last) {
            if (still) *still = true;
            break;
        }
        // Each grab is compared with the one before it, not with the first, so a late change only
        // delays the match.
        last = next;
    }
    return QPixmap::fromImage(last);
}

void pressAt(QWidget* widget, QPoint point, bool release) {
    const QPointF local(point);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // Without the release the widget stays pressed, which lets a shot show that look.
    if (!release) return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

}  // namespace corvane::shots
