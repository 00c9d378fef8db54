// The incoming banners, the emergency takeover, the compose field and the
// quick-reply grid, each with ordinary, long and hostile text.

#include "models/board/quick_reply_layout.h"
#include "models/signals/signal_display_text.h"
#include "shot_list.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <QVBoxLayout>

namespace corvane::shots {
namespace {

using namespace widgets;

// Used for both the classic and the compact banner, so the two can be compared on the same text.
const QString kLong = QStringLiteral("Please come to room 3, the patient is waiting for the doctor");

// 100,000 characters of direction overrides, control characters, marks and lone surrogates.
QString hostile() {
    QString text;
    // The surrogate is added as a QChar because a string literal may not name one by itself. The
    // letter Z follows it, so it stays unpaired even when chunks are joined. A chunk has 11
    // characters, so the loop ends after 9091 of them, at 100,001.
    const QString chunk = QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xDBFF)) + QStringLiteral("Zimmer ");
    while (text.size() < 100000) text += chunk;
    // The widgets get the text after this filter, so the hostile shots show what it leaves and not
    // the raw characters.
    return models::safeDisplayText(text);
}

ScreenClass screenOf(const ShotStage& stage) { return ScreenClass::of(QSizeF(stage.size())); }

// The banner at the top of the stage at its height for the window, the rest left empty.
void onTop(ShotStage& stage, QWidget* banner, bool classicView) {
    // The height depends on the window class and on the view, so classicView must match the banner
    // passed in. Fractions are cut off.
    banner->setFixedHeight(int(bannerHeight(screenOf(stage), classicView)));
    // A widget holds one layout, so onTop may be called once for a stage. Adding the banner also
    // gives it a parent, which then owns it; the callers create it without one.
    auto* layout = new QVBoxLayout(stage.content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    layout->addStretch(1);
}

void classic(ShotStage& stage, IncomingBannerState state, double progress) {
    auto* banner = new ClassicIncomingBanner;
    banner->setState(state);
    banner->setProgress(progress);
    onTop(stage, banner, true);
}

void compact(ShotStage& stage, IncomingBannerState state, double progress) {
    auto* banner = new CompactIncomingBanner;
    banner->setState(state);
    banner->setProgress(progress);
    onTop(stage, banner, false);
}

// Fills the whole stage instead of going through onTop, as the takeover has no banner height.
void takeover(ShotStage& stage, const QString& text, bool blocked) {
    auto* view = new EmergencyTakeover;
    view->setText(text);
    view->setAckBlocked(blocked);
    stage.fill(view);
}

void compose(ShotStage& stage, const QString& text) {
    auto* field = new BannerComposeField;
    // Takes the class from the same stage that onTop measures, so the field and its height belong
    // to one window size.
    field->setScreen(screenOf(stage), true);
    field->setText(text);
    onTop(stage, field, true);
}

}  // namespace

const std::vector<ShotState>& alertShots() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The long hostile text is made inside the lambdas, when such a shot is run, and
    // not while the list is built.
    static const std::vector<ShotState> shots{
        {"banner-classic",
         [](ShotStage& s) {
             classic(s, {QStringLiteral("Anna Room 3"), true, false, false}, 0.35);
         }},
        {"banner-classic-long",
         [](ShotStage& s) {
             classic(s, {kLong, false, false, false}, 0.1);
         }},
        {"banner-classic-hostile",
         [](ShotStage& s) {
             classic(s, {hostile(), true, true, false}, 0.8);
         }},
        {"banner-compact",
         [](ShotStage& s) {
             compact(s, {QStringLiteral("Anna Room 3"), true, false, false}, 0.6);
         }},
        {"banner-compact-long",
         [](ShotStage& s) {
             compact(s, {kLong, false, false, false}, 0.2);
         }},
        {"banner-compact-hostile",
         [](ShotStage& s) {
             compact(s, {hostile(), false, false, false}, 0.5);
         }},
        {"takeover", [](ShotStage& s) { takeover(s, QStringLiteral("Fire in room 2"), false); }},
        {"takeover-hostile", [](ShotStage& s) { takeover(s, hostile(), true); }},
        {"banner-compose-empty", [](ShotStage& s) { compose(s, {}); }},
        {"banner-compose", [](ShotStage& s) { compose(s, QStringLiteral("Doctor to room 3 please")); }},
        {"quick-replies",
         [](ShotStage& s) {
             auto* grid = new QuickReplyGrid;
             // Takes the default labels of one fixed theme pack, so the grid does not depend on
             // stored settings.
             grid->setLabels(models::defaultQuickRepliesFor(models::ThemePack::classicDim));
             s.fill(grid);
         }},
    };
    return shots;
}

}  // namespace corvane::shots
