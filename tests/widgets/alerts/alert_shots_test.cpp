// Renders the alert widgets to PNG files for a look by eye. Disabled: run with
// --gtest_also_run_disabled_tests --gtest_filter='*AlertShots*'; the files go
// to $CORVANE_SHOTS_DIR (default /tmp/corvane-alert-shots).

#include "models/board/quick_reply_layout.h"
#include "models/signals/signal_display_text.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/fitted_text.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

using namespace corvane::widgets;

namespace {

// Makes the folder, with any missing parents, on every call. An existing folder is no error, so
// each shot can simply ask for the path.
QString shotsDir() {
    const QString dir = qEnvironmentVariable("CORVANE_SHOTS_DIR", QStringLiteral("/tmp/corvane-alert-shots"));
    QDir().mkpath(dir);
    return dir;
}

// A window of the given size: the widget on top at `height` (all when 0), the
// rest the theme's background.
void shoot(QWidget* widget, QSize window, int height, const QString& name) {
    // The scope is declared after root and so goes first at the end of the function, before root
    // deletes its remaining children.
    QWidget root;
    corvane::ui::AppThemeScope scope(&root, corvane::ui::themeFor(corvane::models::ThemePack::classicDim), {});
    root.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    // From here root owns the widget and deletes it when shoot returns. Callers must pass a widget
    // made with new, finish setting it up beforehand and not touch it afterwards.
    widget->setParent(&root);
    // With a height the stretch takes the rest of the window, and the picture ends 8 pixels below
    // the widget: 140 gives a shot 148 high. With 0 the widget fills the window and all of it is
    // grabbed.
    if (height > 0) {
        widget->setFixedHeight(height);
        column->addWidget(widget);
        column->addStretch(1);
    } else {
        column->addWidget(widget);
    }
    root.resize(window);
    root.show();
    // Lets the events queued by showing the window run, so that layout and text fitting have
    // settled before the grab.
    QCoreApplication::processEvents();
    const QString path = shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    // A banner alone is enough to look at; the window size still applies.
    const QPixmap shot = height > 0 ? root.grab(QRect(0, 0, window.width(), height + 8)) : root.grab();
    // A failed save, such as into a folder that cannot be written, fails the test but lets the
    // remaining shots go on.
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    // Only widgets with a fitted text of this name print its size, line count and place. For the
    // others findChild returns null and nothing is logged.
    if (auto* banner = widget->findChild<FittedText*>(QStringLiteral("incoming-banner-body")))
        qInfo() << name << banner->pixelSize() << banner->linesShown() << banner->geometry();
}

// Builds a very long text from awkward characters: a right-to-left override, a control character,
// a right-to-left mark and a high surrogate without its partner. A chunk is 11 UTF-16 units, so
// the loop stops after 9091 chunks at 100001 units. The widgets get what safeDisplayText makes of
// it.
QString hostile() {
    QString text;
    const QString chunk = QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xDBFF)) + QStringLiteral("Zimmer ");
    while (text.size() < 100000) text += chunk;
    return corvane::models::safeDisplayText(text);
}

}  // namespace

// Every shot needs a widget of its own, since shoot destroys the one it is given. The suffix in
// the file name keeps the second window size from overwriting the first.
TEST(AlertShots, DISABLED_RenderAll) {
    const QString longText = QStringLiteral("Please come to room 3, the patient is waiting for the doctor");
    // The two widths lie on either side of 600, where the narrow layout begins.
    for (const auto& [w, h, suffix] : {std::tuple{1280, 800, "wide"}, std::tuple{560, 800, "narrow"}}) {
        const QSize window(w, h);
        const QString s = QString::fromLatin1(suffix);
        auto* classic = new ClassicIncomingBanner;
        classic->setState({QStringLiteral("Anna Room 3"), true, false, false});
        classic->setProgress(0.35);
        // The banner heights are typed in here and below: 84 when narrow, otherwise 140 for
        // classic and 70 for compact. They match what the banner metrics tests expect of
        // bannerHeight, so a change there has to be repeated here.
        shoot(classic, window, w < 600 ? 84 : 140, QStringLiteral("banner-classic-") + s);

        auto* classicLong = new ClassicIncomingBanner;
        classicLong->setState({longText, false, false, false});
        shoot(classicLong, window, w < 600 ? 84 : 140, QStringLiteral("banner-classic-long-") + s);

        auto* classicHostile = new ClassicIncomingBanner;
        classicHostile->setState({hostile(), true, true, false});
        shoot(classicHostile, window, w < 600 ? 84 : 140, QStringLiteral("banner-classic-hostile-") + s);

        auto* compact = new CompactIncomingBanner;
        compact->setState({QStringLiteral("Anna Room 3"), true, false, false});
        compact->setProgress(0.6);
        shoot(compact, window, w < 600 ? 84 : 70, QStringLiteral("banner-compact-") + s);

        auto* compactReplies = new CompactIncomingBanner;
        compactReplies->setState({longText, false, false, false});
        shoot(compactReplies, window, w < 600 ? 84 : 70, QStringLiteral("banner-compact-long-") + s);

        auto* compactHostile = new CompactIncomingBanner;
        compactHostile->setState({hostile(), false, false, false});
        shoot(compactHostile, window, w < 600 ? 84 : 70, QStringLiteral("banner-compact-hostile-") + s);

        auto* takeover = new EmergencyTakeover;
        takeover->setText(QStringLiteral("Fire in room 2"));
        shoot(takeover, window, 0, QStringLiteral("takeover-") + s);

        auto* takeoverHostile = new EmergencyTakeover;
        takeoverHostile->setText(hostile());
        takeoverHostile->setAckBlocked(true);
        shoot(takeoverHostile, window, 0, QStringLiteral("takeover-hostile-") + s);

        const ScreenClass screen = ScreenClass::of(QSizeF(window));
        // The cast drops any fraction, but these two windows give whole heights, 140 and 84.
        const int classicHeight = int(bannerHeight(screen, true));
        auto* composeEmpty = new BannerComposeField;
        composeEmpty->setScreen(screen, true);
        shoot(composeEmpty, window, classicHeight, QStringLiteral("banner-compose-empty-") + s);

        auto* compose = new BannerComposeField;
        compose->setScreen(screen, true);
        compose->setText(QStringLiteral("Doctor to room 3 please"));
        shoot(compose, window, classicHeight, QStringLiteral("banner-compose-") + s);

        auto* grid = new QuickReplyGrid;
        // The replies are those of the same pack that shoot puts in its scope, so texts and
        // colours belong together.
        grid->setLabels(corvane::models::defaultQuickRepliesFor(corvane::models::ThemePack::classicDim));
        shoot(grid, window, 0, QStringLiteral("quick-replies-") + s);
    }
}
