// The room state cards on the main screen's band, in their named sample states.

#include "room_band_shots.h"
#include "shot_list.h"
#include "support/samples/room_state_card_samples.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/rooms/room_state_card_layout.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <deque>

namespace corvane::shots {
namespace {

using widgets::RoomStateCard;
using widgets::RoomStateCardInputs;

// Draws room state cards from named samples in a grid that follows the band's own wrapping and
// height rules. makeShots collects three bands of mixed cards, then one shot for each named
// sample, then the shots from roomBandShots(). They all go into one list that is built on the
// first call to roomCardShots() and kept. In the card shots, showBand works out columns, width and
// height from the stage and applies its fill and last-signal choice to the cards it lays out.
constexpr int kMargin = 12;
// Also part of the 158 in bandColumns, which is the minimum width of 150 plus this gap; change
// them together.
constexpr int kGap = 8;

// The band's wrap: as many columns of at least 150 as fit, cards sharing the width.
int bandColumns(int available, int cards) {
    // n cards need n * 150 + (n - 1) * 8, which is n * 158 - 8, hence the gap added before
    // dividing. With 776 available, 784 / 158 gives 4 columns.
    const int columns = (available + kGap) / 158;
    // Less than 150 available still gives one column. The list must hold at least one card, since
    // the caller divides by this result.
    return columns > 0 ? std::min(columns, cards) : 1;
}

RoomStateCard* cardOf(RoomStateCardInputs inputs) {
    auto* card = new RoomStateCard;
    card->setInputs(std::move(inputs));
    return card;
}

// Cards in a wrap at the top of the stage, each as wide and high as the band makes them.
void showBand(ShotStage& stage, const QList<RoomStateCardInputs>& cards, bool fill, bool lastSignal) {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* grid = new QGridLayout;
    grid->setSpacing(kGap);
    const int available = stage.width() - 2 * kMargin;
    const int columns = bandColumns(available, int(cards.size()));
    // The gaps come off first and the rest is shared out, rounded down. A stage 1200 wide leaves
    // 1176; seven cards then take (1176 - 48) / 7 = 161 each, with one pixel left over.
    const int width = (available - (columns - 1) * kGap) / columns;
    const int height = int(widgets::roomStateCardBandHeight(fill, lastSignal));
    for (int i = 0; i < cards.size(); ++i) {
        // A copy, so the caller's list stays as it was. Its two options are overwritten to match
        // those the height was computed from.
        RoomStateCardInputs in = cards[i];
        in.timerFill = fill;
        in.showLastSignal = lastSignal;
        auto* card = cardOf(std::move(in));
        card->setFixedSize(width, height);
        // Fills row by row: with 4 columns, card 5 goes to row 1, column 1, counting from zero.
        grid->addWidget(card, i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // The cards and the grid have no parent until now; adding the grid to the host's layout makes
    // the cards children of the host.
    column->addLayout(grid);
    column->addStretch();
    stage.fill(host);
}

RoomStateCardInputs sampleIn(const QString& name, int room) {
    RoomStateCardInputs in = testing::roomStateCardSample(name);
    in.room = QStringLiteral("Room %1").arg(room);
    return in;
}

QList<RoomStateCardInputs> samplesIn(const QStringList& names) {
    QList<RoomStateCardInputs> cards;
    // The size is read before the append, so numbering starts at Room 1.
    for (const QString& name : names) cards.append(sampleIn(name, int(cards.size()) + 1));
    return cards;
}

// One sample alone on a band of one card, as its own named state.
ShotState sampleShot(const QString& name) {
    static std::deque<QByteArray> names;  // stable addresses for the names
    // The name handed to the shot points into this stored copy; a pointer into the temporary from
    // toLatin1() would dangle as soon as the statement ended.
    names.push_back(name.toLatin1());
    return {names.back().constData(), [name](ShotStage& s) {
                RoomStateCardInputs in = testing::roomStateCardSample(name);
                // Both options come from the sample itself, so the band height fits what the
                // sample is meant to show, and its own room name is kept.
                const bool fill = in.timerFill;
                const bool last = in.showLastSignal;
                showBand(s, {in}, fill, last);
            }};
}

std::vector<ShotState> makeShots() {
    std::vector<ShotState> shots;
    shots.push_back({"card-band", [](ShotStage& s) {
                         showBand(s,
                                  samplesIn({QStringLiteral("card-not-set"), QStringLiteral("card-timer-running"),
                                             QStringLiteral("card-countdown"), QStringLiteral("card-over"),
                                             QStringLiteral("card-over-long"), QStringLiteral("card-patient-timer"),
                                             QStringLiteral("card-preview-over")}),
                                  false, false);
                     }});
    shots.push_back({"card-band-fill", [](ShotStage& s) {
                         showBand(s,
                                  samplesIn({QStringLiteral("card-not-set"), QStringLiteral("card-fill-running"),
                                             QStringLiteral("card-countdown"), QStringLiteral("card-fill-over"),
                                             QStringLiteral("card-over-long"), QStringLiteral("card-patient-timer")}),
                                  true, false);
                     }});
    shots.push_back({"card-band-last-signal", [](ShotStage& s) {
                         showBand(s,
                                  samplesIn({QStringLiteral("card-last-signal"), QStringLiteral("card-no-last-signal"),
                                             QStringLiteral("card-timer-running"), QStringLiteral("card-over")}),
                                  false, true);
                     }});
    // The names come from the sample set, so a sample added there gets a shot without a change
    // here.
    for (const QString& name : testing::roomStateCardSampleNames()) shots.push_back(sampleShot(name));
    // The band and the picker of the main screen that host these cards.
    for (ShotState& state : roomBandShots()) shots.push_back(std::move(state));
    return shots;
}

}  // namespace

const std::vector<ShotState>& roomCardShots() {
    // Built once, so the stored names are added once. Their deque is completed while this list is
    // being made and is therefore destroyed after it at exit.
    static const std::vector<ShotState> kShots = makeShots();
    return kShots;
}

}  // namespace corvane::shots
