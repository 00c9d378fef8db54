/*
 * Checks a room card layer by layer: the content worked out for a given moment, the geometry for a
 * given size, the pixels drawn into an image, and then live widgets on a shared ticker. The
 * ticking tests replace the clock and the timer source separately, so they set the clock first and
 * then advance the timers, because a tick shows whatever the clock says at that point. The final
 * test drives the ticker with no card at all.
 */
#include "widgets/rooms/room_state_card.h"
#include "support/samples/room_state_card_samples.h"
#include "widgets/rooms/room_state_card_painter.h"

#include "support/manual_timer_source.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::widgets;
using corvane::testing::roomStateCardSample;
using corvane::testing::sampleNow;
using M = RoomStateCardMetrics;

namespace {

const ui::AppTheme& dim() { return ui::themeFor(models::ThemePack::classicDim); }

// Without a moment, the content is worked out at sampleNow(), the point the expected ages and
// countdowns are counted from.
RoomStateCardContent contentOf(const QString& sample, std::optional<models::Timestamp> at = std::nullopt) {
    const RoomStateCardInputs in = roomStateCardSample(sample);
    return roomStateCardContent(in, at.value_or(sampleNow()), models::ThemePack::classicDim);
}

// Draws straight into an image, with no widget or window, so that single pixels can be read back.
// The transparent fill is needed because a new QImage starts with undefined contents. A pulse of 0
// is the card at rest and 1 is the full alert tint.
QImage paint(const QString& sample, QSizeF size, double pulse = 0.0) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const RoomStateCardContent c = contentOf(sample);
    QPainter p(&image);
    RoomStateCardPainter(dim(), c, pulse).paint(p, size);
    return image;
}

// Compares the channels one by one and ignores alpha. With the default tolerance a red of 100
// matches 106 but not 107; a tolerance of 0 asks for equal channels.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(RoomStateCard, SaysWhatTheRoomIsDoingAtTheInjectedMoment) {
    const struct {
        const char* sample;
        const char* state;
        // The index given to toneAt() for the upright bar's colour. With no value the bar takes
        // the muted text colour.
        std::optional<int> tone;
        // Usually the age of the state. In the fill style, which has no bar to write on, the
        // countdown with its label or the overdue words take this place.
        const char* line3;
        const char* count;
        const char* barLabel;
        // Empty once the time has run out; the overdue words then take over, so no row fills both.
        const char* countdown;
        const char* over;
        // The share of time still left, not the share used: 6:00 left of a 10 minute timer is 0.6,
        // and 10:00 left of 15 minutes is 10/15. It stays at 0 when the timer is over or there is
        // none.
        double fraction;
    } cases[] = {
        {"card-not-set", "Not set", std::nullopt, "", "0 Patients", "", "", "", 0.0},
        {"card-timer-running", "In use", 2, "4m", "1 Patient", "Timer", "6:00", "", 0.6},
        {"card-countdown", "Turning over", 1, "5m", "0 Patients", "", "10:00", "", 10.0 / 15},
        {"card-over", "Turning over", 1, "19m", "2 Patients", "", "", "+4:12 over", 0.0},
        {"card-over-long", "Turning over", 1, "1h", "0 Patients", "", "", "+1h 30m over", 0.0},
        {"card-patient-timer", "In use", 2, "30m", "2 Patients", "Red scarf (#2) · Seated", "7:00", "", 0.7},
        {"card-fill-running", "In use", 2, "6:00  Timer", "1 Patient", "Timer", "6:00", "", 0.6},
        {"card-fill-over", "Turning over", 1, "+4:12 over", "2 Patients", "", "", "+4:12 over", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const RoomStateCardContent content = contentOf(QString::fromLatin1(c.sample));
        EXPECT_EQ(content.name, QStringLiteral("Room 1"));
        EXPECT_EQ(content.stateLabel, QString::fromUtf8(c.state));
        EXPECT_EQ(content.tone, c.tone);
        EXPECT_EQ(content.ageLine, QString::fromUtf8(c.line3));
        EXPECT_EQ(content.countText, QString::fromUtf8(c.count));
        EXPECT_EQ(content.timerLabel, QString::fromUtf8(c.barLabel));
        EXPECT_EQ(content.countdown, QString::fromUtf8(c.countdown));
        EXPECT_EQ(content.overWords, QString::fromUtf8(c.over));
        EXPECT_NEAR(content.fraction, c.fraction, 1e-9);
    }
    EXPECT_FALSE(contentOf(QStringLiteral("card-not-set")).timer);
    EXPECT_EQ(contentOf(QStringLiteral("card-last-signal")).lastSignalText, QStringLiteral("Room 1 Hygienist needed"));
    EXPECT_EQ(contentOf(QStringLiteral("card-last-signal")).lastSignalAge, QStringLiteral("12m"));
    EXPECT_EQ(contentOf(QStringLiteral("card-no-last-signal")).lastSignalText, std::nullopt);

    // Exactly at the deadline the card turns over.
    const auto deadline = sampleNow().addSecs(6 * 60);
    // Part seconds round up in the countdown, so one millisecond before the deadline still reads
    // 0:01. The deadline itself already belongs to the overdue side, which starts at +0:00.
    EXPECT_FALSE(contentOf(QStringLiteral("card-timer-running"), deadline.addMSecs(-1)).over);
    EXPECT_EQ(contentOf(QStringLiteral("card-timer-running"), deadline.addMSecs(-1)).countdown, QStringLiteral("0:01"));
    EXPECT_TRUE(contentOf(QStringLiteral("card-timer-running"), deadline).over);
    EXPECT_EQ(contentOf(QStringLiteral("card-timer-running"), deadline).overWords, QStringLiteral("+0:00 over"));
}

TEST(RoomStateCard, LaysOutItsBlocksAndPutsTheBarAtTheFoot) {
    // The flags are last signal, then bar. A bar adds 48 to the height: a gap of 10, then 22 from
    // the top of its label to the track, then 16 for the track. A last signal adds 50.
    EXPECT_EQ(roomStateCardNaturalHeight(false, false), 114);
    EXPECT_EQ(roomStateCardNaturalHeight(false, true), 162);
    EXPECT_EQ(roomStateCardNaturalHeight(true, true), 212);
    // The flags here are fill style, then last signal, so they do not line up with those of the
    // natural height. The fill style gets by with 128 instead of 164 because it needs no room for
    // a bar.
    EXPECT_EQ(roomStateCardBandHeight(false, false), 164);
    EXPECT_EQ(roomStateCardBandHeight(true, false), 128);
    EXPECT_EQ(roomStateCardBandHeight(false, true), 214);
    // Every band height holds its content.
    for (bool last : {false, true}) {
        EXPECT_LE(roomStateCardNaturalHeight(last, true), roomStateCardBandHeight(false, last));
        EXPECT_LE(roomStateCardNaturalHeight(last, false), roomStateCardBandHeight(true, last));
    }

    const struct {
        QSizeF size;
        bool last;
        bool bar;
        // The bar sits at the foot unless that would put it over the content. At height 164 the
        // foot gives 164 - 12 - 16 = 136. At height 100 it would give 72, but the content ends at
        // 102, so the bar goes to 134, beyond the card's lower edge.
        double barTop;  // -1: no bar
    } cases[] = {
        {{220, 164}, false, true, 164 - 12 - 16},      // bounded: at the foot
        {{220, 162}, false, true, 162 - 12 - 16},      // content height: 10 px below the content
        {{220, 100}, false, true, 12 + 90 + 10 + 22},  // too short: never over the content
        {{220, 214}, true, true, 214 - 12 - 16},      {{220, 128}, false, false, -1},
    };
    for (const auto& c : cases) {
        const auto g = roomStateCardGeometry(c.size, c.last, c.bar);
        EXPECT_EQ(g.card, QRectF(QPointF(0, 0), c.size));
        EXPECT_EQ(g.toneBar.size(), QSizeF(4, 15));
        EXPECT_EQ(g.line3.height(), 22);
        EXPECT_EQ(g.divider.has_value(), c.last);
        EXPECT_EQ(g.barTrack.has_value(), c.bar);
        // The 0.01 lets the two rectangles touch, which a strict comparison alone would reject.
        EXPECT_LT(g.name.bottom(), g.stateLabel.top() + 0.01);
        EXPECT_LE(g.stateLabel.bottom(), g.line3.top());
        EXPECT_LE(g.line3.bottom(), g.countText.top());
        if (c.last) {
            EXPECT_LE(g.countText.bottom(), g.divider->top());
        }
        // Without a bar barTrack holds no value, so the checks below must not dereference it. In
        // the same way lastAge is read only in a case that has a last signal.
        if (!c.bar) continue;
        EXPECT_EQ(g.barTrack->top(), c.barTop);
        EXPECT_EQ(g.barTrack->height(), 16);
        // The track leaves a margin of 12 on either side of the 220 wide card.
        EXPECT_EQ(g.barTrack->width(), 220 - 24);
        EXPECT_GE(g.barLabel->top(), (c.last ? g.lastAge->bottom() : g.countText.bottom()) + 10);
        EXPECT_EQ(g.barLabel->bottom() + 4, g.barTrack->top());
    }
    // The bar keeps its left edge and shrinks from the right: 60 % of 200 is 120. The fill keeps
    // its bottom edge and shrinks from the top: 25 % of 128 is 32, so it starts at 96.
    EXPECT_EQ(runningPart(QRectF(12, 100, 200, 16), 0.6), QRectF(12, 100, 120, 16));
    EXPECT_EQ(fillPart(QRectF(0, 0, 200, 128), 0.25), QRectF(0, 96, 200, 32));
}

TEST(RoomStateCard, PaintsTheBarTheFillAndThePulse) {
    const QColor running = timerRunningColor(dim());
    const QColor alert = timerAlertColor(dim());
    const QColor track = dim().surfaces().divider;
    const QSizeF bar(220, 164);
    const auto g = roomStateCardGeometry(bar, false, true);
    const int barY = int(g.barTrack->center().y());
    // Reads the pixel a given share of the way along the track, on its middle row. The track
    // starts at 12 and is 196 wide, so with 60 % left the running part ends near x 129: the share
    // 0.3 reads x 70 inside it, and 0.9 reads x 188 beyond it.
    const auto at = [&](const QImage& image, double fraction) {
        return image.pixelColor(int(g.barTrack->left() + g.barTrack->width() * fraction), barY);
    };

    const QImage runningImage = paint(QStringLiteral("card-timer-running"), bar);
    EXPECT_TRUE(near(at(runningImage, 0.3), running)) << "60 % runs";
    EXPECT_TRUE(near(at(runningImage, 0.9), track)) << "the rest is track";
    const QImage overImage = paint(QStringLiteral("card-over"), bar);
    EXPECT_TRUE(near(at(overImage, 0.05), alert)) << "over: the whole bar in the alert colour";
    EXPECT_TRUE(near(at(overImage, 0.95), alert));
    const QImage idle = paint(QStringLiteral("card-not-set"), bar);
    // The card has separate top and bottom background colours and this row lies 144 px down a 164
    // px card, so the pixel need not equal the bottom colour. Hence the wider tolerance.
    EXPECT_TRUE(near(at(idle, 0.3), dim().card().bottom, 20)) << "no timer, no bar";

    // The state's tone on its upright bar; no entry: the muted text colour.
    const QPoint tonePoint = g.toneBar.center().toPoint();
    EXPECT_TRUE(near(runningImage.pixelColor(tonePoint), dim().roomState().toneAt(2)));
    EXPECT_TRUE(near(idle.pixelColor(tonePoint), dim().surfaces().textMuted));

    // Fill style: 60 % of the card from the bottom in the running colour at 30 %.
    const QSizeF fillSize(220, 128);
    const QImage fill = paint(QStringLiteral("card-fill-running"), fillSize);
    // The fill covers the lowest 60 % of 128 px, which is from about y 51 down. The pixel at y 120
    // is therefore inside it and the one at y 20 is above it.
    const QColor low = fill.pixelColor(200, 120);
    const QColor high = fill.pixelColor(200, 20);
    const QColor expectedLow = blendColor(dim().card().bottom, running, 0.3);
    EXPECT_TRUE(near(low, expectedLow, 12)) << low.name().toStdString();
    EXPECT_FALSE(near(high, expectedLow, 12));
    EXPECT_TRUE(near(paint(QStringLiteral("card-fill-over"), fillSize).pixelColor(200, 120), dim().card().bottom, 6))
        << "over: nothing left to fill";

    // Full pulse: border at the alert colour, background 60 % of the way.
    RoomStateCardContent c = contentOf(QStringLiteral("card-over"));
    const RoomStateCardPainter pulsing(dim(), c, 1.0);
    EXPECT_EQ(pulsing.borderColor().rgb(), alert.rgb());
    EXPECT_TRUE(near(pulsing.backgroundTop(), blendColor(dim().card().top, alert, 0.6), 1));
    // At rest the border must be the theme's own colour exactly, with no trace of the alert
    // colour, so nothing is allowed for rounding.
    EXPECT_TRUE(near(RoomStateCardPainter(dim(), c, 0.0).borderColor(), dim().card().border, 0));
}

TEST(RoomStateCard, TicksOnTheSharedTickerOnlyWhileShownAndTimedAndRepaintsOnlyItself) {
    auto timers = std::make_shared<corvane::testing::ManualTimerSource>();
    auto ticker = std::make_shared<SecondTicker>(timers);
    // The cards' clocks read this variable by reference, so it is declared before screen and
    // outlives the cards that screen owns.
    models::Timestamp now = sampleNow();
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* idle = new RoomStateCard(ticker, &screen);
    auto* timed = new RoomStateCard(ticker, &screen);
    auto* preview = new RoomStateCard(ticker, &screen);
    layout->addWidget(idle);
    layout->addWidget(timed);
    layout->addWidget(preview);
    // Replaces the sample's clock with one that reads now at each call, so a later change to now
    // reaches the cards without setting their inputs again.
    const auto withClock = [&](const QString& sample) {
        RoomStateCardInputs in = roomStateCardSample(sample);
        in.clock = [&now] { return now; };
        return in;
    };
    idle->setInputs(withClock(QStringLiteral("card-not-set")));
    timed->setInputs(withClock(QStringLiteral("card-timer-running")));
    preview->setInputs(withClock(QStringLiteral("card-preview-over")));
    EXPECT_FALSE(timed->ticking()) << "not before it is shown";
    screen.resize(240, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, corvane::testing::kSpyWaitMs));

    EXPECT_FALSE(idle->ticking());
    EXPECT_TRUE(timed->ticking());
    EXPECT_FALSE(preview->ticking());
    EXPECT_FALSE(preview->pulsing()) << "a preview shows the over display but does not pulse";
    EXPECT_TRUE(preview->content().over);
    // Three cards hold the ticker but one subscribes: idle has no timer, and the preview stands
    // still even though its content is over.
    EXPECT_EQ(ticker->listeners(), 1);
    EXPECT_TRUE(ticker->running());

    // A tick repaints the card, never the layout around it.
    int paints = 0;
    int layouts = 0;
    struct Counter : QObject {
        std::function<bool(QObject*, QEvent*)> fn;
        bool eventFilter(QObject* o, QEvent* e) override { return fn(o, e); }
    } counter;
    // Returning false passes the event on to its widget. Returning true would swallow the paint
    // and layout events that are being counted.
    counter.fn = [&](QObject* o, QEvent* e) {
        if (o == timed && e->type() == QEvent::Paint) ++paints;
        if (o == &screen && e->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    };
    // Works off the events left over from showing the window before the filters go in; otherwise
    // those first paints and layout requests would be counted as the tick's.
    QCoreApplication::processEvents();
    timed->installEventFilter(&counter);
    screen.installEventFilter(&counter);
    // The clock moves before the timers do, because the tick reads it: 6:00 less one second gives
    // the 5:59 expected below.
    now = now.addSecs(1);
    timers->advance(1000);
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return paints > 0; }));
    EXPECT_EQ(timed->content().countdown, QStringLiteral("5:59"));
    EXPECT_EQ(layouts, 0);
    EXPECT_FALSE(timed->pulsing());

    // Past the deadline the next tick starts the pulse.
    now = sampleNow().addSecs(6 * 60);
    // The sample has 6:00 left at sampleNow(), so the clock now stands exactly on the deadline,
    // and this tick is the one that finds the timer over.
    timers->advance(1000);
    EXPECT_TRUE(timed->pulsing());
    EXPECT_EQ(timed->content().overWords, QStringLiteral("+0:00 over"));
    // The manual timers are not advanced again here, so the pulse has to move without the help of
    // another tick.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return timed->pulseValue() > 0.0; })) << "the pulse moves";

    // A new state without a timer stops both; hiding stops the ticking.
    timed->setInputs(withClock(QStringLiteral("card-not-set")));
    // No tick and no event loop run comes between the calls and the checks from here on. Setting
    // inputs, hiding, showing and switching animation must each start or stop the ticking within
    // the call itself.
    EXPECT_FALSE(timed->ticking());
    EXPECT_FALSE(timed->pulsing());
    // The value goes back to 0 and does not stay where the animation stopped, which would leave
    // the card partly tinted.
    EXPECT_EQ(timed->pulseValue(), 0.0);
    EXPECT_FALSE(ticker->running()) << "idle cards cost nothing";
    timed->setInputs(withClock(QStringLiteral("card-over")));
    EXPECT_TRUE(timed->ticking());
    EXPECT_TRUE(timed->pulsing());
    timed->hide();
    EXPECT_FALSE(timed->ticking());
    EXPECT_FALSE(timed->pulsing());
    timed->show();
    EXPECT_TRUE(timed->ticking());
    EXPECT_TRUE(timed->pulsing());
    // This switch is separate from visibility: the card is still shown as far as Qt knows, yet it
    // must stop just as it does when hidden.
    timed->setMayAnimate(false);  // the screen is covered
    EXPECT_FALSE(timed->ticking());
    EXPECT_FALSE(timed->pulsing());
    timed->setMayAnimate(true);
    EXPECT_TRUE(timed->ticking());
    // Takes the filter off both widgets while the counter and the counts it writes to are still
    // alive; they go out of scope before screen does.
    timed->removeEventFilter(&counter);
    screen.removeEventFilter(&counter);
}

// A tick repaints only the parts the clock moved, and what is then on screen is
// what a whole repaint at the same moment shows.
TEST(RoomStateCard, ATickRepaintsOnlyWhatTheClockMovedAndLooksTheSame) {
    struct Case {
        const char* sample;
        QSize size;
    };
    // One sample shows its time on a bar and the other as a fill, so both ways of drawing the
    // clock's progress are covered.
    for (const Case& k : {Case{"card-timer-running", QSize(220, 164)}, Case{"card-fill-running", QSize(220, 128)}}) {
        SCOPED_TRACE(k.sample);
        auto timers = std::make_shared<corvane::testing::ManualTimerSource>();
        auto ticker = std::make_shared<SecondTicker>(timers);
        models::Timestamp now = sampleNow();
        QWidget screen;
        auto* card = new RoomStateCard(ticker, &screen);
        RoomStateCardInputs in = roomStateCardSample(QString::fromLatin1(k.sample));
        in.clock = [&now] { return now; };
        card->setInputs(in);
        // The card is placed by hand, not by a layout, so its position in the window is known when
        // the screen is grabbed. At 10, 10 the larger card reaches 230 by 174, inside the 240 by
        // 200 window.
        const QRect place(QPoint(10, 10), k.size);
        card->setGeometry(place);
        screen.resize(240, 200);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, corvane::testing::kSpyWaitMs));
        QCoreApplication::processEvents();

        QRegion painted;
        struct PaintWatch : QObject {
            QRegion* into = nullptr;
            bool eventFilter(QObject*, QEvent* e) override {
                // Adds the regions together, since the updates of one tick may arrive as more than
                // one paint event.
                if (e->type() == QEvent::Paint) *into += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } watch;
        watch.into = &painted;
        card->installEventFilter(&watch);
        // Moves the clock by any number of seconds but lets one second pass on the timers, so
        // tick(0) is a tick with a still clock. The region is emptied first and the events are
        // processed last, so that it holds the paints of this tick alone.
        const auto tick = [&](int seconds) {
            painted = QRegion();
            now = now.addSecs(seconds);
            timers->advance(1000);
            QCoreApplication::processEvents();
        };
        // Reads the pixels back from the screen. Grabbing the widget would render it afresh and
        // hide any part the tick had left stale.
        const auto shown = [&] {
            return screen.screen()
                ->grabWindow(screen.winId(), place.x(), place.y(), place.width(), place.height())
                .toImage();
        };
        // The first picture has to be taken before repaint(), which draws the whole card at once.
        // The null check matters where the platform cannot grab the screen: two null images
        // compare equal and would pass.
        const auto sameAsWholeRepaint = [&] {
            const QImage afterTicks = shown();
            card->repaint();
            return !afterTicks.isNull() && afterTicks == shown();
        };
        const RoomStateCardGeometry g = card->geometry();
        // The rectangles of a QRegion do not overlap, so the sum counts no pixel twice.
        const auto area = [](const QRegion& r) {
            qint64 sum = 0;
            for (const QRect& box : r) sum += qint64(box.width()) * box.height();
            return sum;
        };

        tick(0);
        EXPECT_TRUE(painted.isEmpty()) << "the clock did not move: nothing repaints";

        tick(1);
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_FALSE(painted.intersects(g.name.toAlignedRect())) << "the name stays as painted";
        // The limit is a quarter of the card: 9020 of 36080 pixels with the bar, 7040 of 28160
        // with the fill.
        EXPECT_LT(area(painted), qint64(k.size.width()) * k.size.height() / 4);
        if (g.barTrack) {
            // Subtracting the allowed area must leave nothing, which means the paint stayed inside
            // it. The aligned rectangle rounds outwards, so pixels on a fractional edge still
            // count as allowed.
            EXPECT_TRUE(painted.subtracted(g.barLabel->united(*g.barTrack).toAlignedRect()).isEmpty())
                << "only the countdown and the bar";
        }
        EXPECT_TRUE(sameAsWholeRepaint());

        tick(60);  // the state's age moves to the next minute
        EXPECT_TRUE(painted.intersects(g.line3.toAlignedRect()));
        EXPECT_FALSE(painted.intersects(g.name.toAlignedRect()));
        EXPECT_TRUE(sameAsWholeRepaint());

        // Sets the clock outright, because the earlier ticks have already moved it by 61 seconds.
        // The tick that follows then adds nothing to it.
        now = sampleNow().addSecs(6 * 60);
        tick(0);  // running out recolours the whole card
        // The reverse of the check above: taking the painted region away from the card must leave
        // nothing, so no part of it was skipped.
        EXPECT_TRUE(QRegion(QRect(QPoint(0, 0), k.size)).subtracted(painted).isEmpty());
        card->removeEventFilter(&watch);
    }
}

TEST(RoomStateCard, TakesItsContentHeightWhenGivenOnlyAWidth) {
    RoomStateCard card;
    card.setInputs(roomStateCardSample(QStringLiteral("card-not-set")));
    EXPECT_EQ(card.heightForWidth(300), 114);
    card.setInputs(roomStateCardSample(QStringLiteral("card-timer-running")));
    EXPECT_EQ(card.heightForWidth(300), 162);
    card.setInputs(roomStateCardSample(QStringLiteral("card-fill-running")));
    EXPECT_EQ(card.heightForWidth(300), 114) << "the fill adds no bar";
    card.setInputs(roomStateCardSample(QStringLiteral("card-last-signal")));
    // There is no bar here, so the height is the plain 114 plus the 50 of the last signal block.
    EXPECT_EQ(card.heightForWidth(300), 164);
}

TEST(SecondTicker, RunsOneTimerWhileAnyoneListens) {
    auto timers = std::make_shared<corvane::testing::ManualTimerSource>();
    SecondTicker ticker(timers);
    int a = 0;
    int b = 0;
    // Declared empty ahead of the first subscription so that its callback can capture it. The real
    // subscription is assigned further down.
    SecondTicker::Subscription second;
    auto first = ticker.subscribe([&] {
        ++a;
        second.reset();  // dropping another listener mid-tick is safe
    });
    second = ticker.subscribe([&] { ++b; });
    EXPECT_EQ(timers->activeCount(), 1);
    // The first listener runs first and drops the second before its turn, so b stays 0: a listener
    // removed during a tick must not be called later in that same tick.
    timers->advance(1000);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // Two seconds in one step must give two ticks, which takes a from 1 to 3.
    timers->advance(2000);
    EXPECT_EQ(a, 3);
    // This was the last subscription, so letting it go must also stop the underlying timer.
    first.reset();
    EXPECT_FALSE(ticker.running());
    EXPECT_EQ(timers->activeCount(), 0);
}
