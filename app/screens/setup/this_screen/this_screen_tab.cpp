/*
 * Builds the setup tab for this device from a table of on/off options, plus cards for layout,
 * strip text size, timer style, alert sounds and theme, and keeps the option controls in step with
 * the settings. A check, chip or timer sample passes a click to DeviceSettings, whose
 * optionsChanged signal runs _sync, which copies the options back into the controls. The
 * constructor sets the order: settings first, since the sound and theme cards are given a
 * reference to them, then the build, then the first sync and refresh, which need the finished
 * controls.
 */
#include "screens/setup/this_screen/this_screen_tab.h"

#include "models/rooms/room_state_defaults.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_texts.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/theme_card.h"
#include "services/app/web_addresses.h"
#include "services/device/pack_stores.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace corvane::screens::setup {

namespace {

constexpr int kDeviceCheckGap = 12;

// Where an on/off row of the tab shows.
enum class RowPlace {
    card,           // alone on a card
    statusCards,    // in the "Status cards" section, above the timer styles
    section,        // in a section of its own
    windowSection,  // in a section of its own, in the desktop look only
};

// What the tab shows right after a row.
enum class RowThen { nothing, layoutCard, stripTextSize };

// One on/off option of the tab: its texts, where it shows, and the option it writes.
struct DeviceRow {
    // Names the flag without holding a value: the check's handler passes it to setFlag and _sync
    // reads it back with o.*field. One entry thus serves both directions.
    bool models::DeviceOptions::*field;
    const char* what;  // names the write in the log
    QString title;
    QString explanation;
    QString key;
    RowPlace place;
    bool shownOn = false;
    // The fields from here to extraLine are read only for the two section places; a row on a card
    // or among the status cards leaves them at their defaults.
    DeviceGlyph glyph = DeviceGlyph::sliders;
    QString sectionTitle = {};
    QString sectionScope = {};
    QString extraLine = {};
    RowThen then = RowThen::nothing;
    // An option with a rule of its own beyond the write; null: DeviceSettings::setFlag.
    void (DeviceSettings::*change)(bool) = nullptr;
};

using models::DeviceOptions;

// The rows in the order they show.
const QList<DeviceRow> kDeviceRows = {
    {.field = &DeviceOptions::simpleMode,
     .what = "Simple mode",
     .title = QStringLiteral("Simple main screen"),
     .explanation = QStringLiteral("Shows your buttons and room cards only. Turn it off to switch between Classic, "
                                   "Floor plan, List, History and Cards on the main screen."),
     .key = QStringLiteral("simple-mode"),
     .place = RowPlace::card,
     .then = RowThen::layoutCard},
    {.field = &DeviceOptions::roomCardsOnMain,
     .what = "Room cards on main",
     .title = QStringLiteral("Show the status board on the main screen"),
     .explanation = QStringLiteral("Under the message box, so you can see the whole board while you compose."),
     .key = {},
     .place = RowPlace::statusCards},
    {.field = &DeviceOptions::roomCardShowLastSignal,
     .what = "Room card last signal",
     .title = QStringLiteral("Show the last signal on each card"),
     .explanation = QStringLiteral("Off, a card shows the name, its status, and how long it has been in it."),
     .key = {},
     .place = RowPlace::statusCards},
    {.field = &DeviceOptions::quickRepliesShown,
     .what = "Quick replies shown",
     .title = QStringLiteral("Show the quick reply buttons when a signal arrives"),
     .explanation = QStringLiteral("Off, a signal shows its banner with Acknowledge and the button grid stays; Clear "
                                   "dismisses. The account can turn them off for every screen in Buttons."),
     .key = {},
     .place = RowPlace::card,
     .shownOn = true},
    {.field = &DeviceOptions::emergencyHidden,
     .what = "Emergency hidden",
     .title = QStringLiteral("Hide the emergency button on this device"),
     .explanation = QStringLiteral("This device still receives and displays every emergency signal."),
     .key = {},
     .place = RowPlace::section,
     .glyph = DeviceGlyph::eyeOff,
     .sectionTitle = QStringLiteral("Emergency button"),
     .sectionScope = QStringLiteral("This device only. Each device can show or hide its own emergency button.")},
    {.field = &DeviceOptions::channelSwitcherHidden,
     .what = "Channel list hidden",
     .title = QStringLiteral("Listen to Main only and hide the channel list"),
     .explanation = QStringLiteral("Turning this on puts this device on the Main channel alone; the emergency alarm "
                                   "still arrives. Turn it off to choose channels again."),
     .key = {},
     .place = RowPlace::section,
     .glyph = DeviceGlyph::sliders,
     .sectionTitle = QStringLiteral("Listening channels"),
     .sectionScope = QStringLiteral("This device only. The main screen shows which channels this device listens to; "
                                    "a screen that only needs Main can hide it."),
     .then = RowThen::stripTextSize,
     .change = &DeviceSettings::toggleChannelSwitcherHidden},
    {.field = &DeviceOptions::screenAwake,
     .what = "Screen awake",
     .title = QStringLiteral("Keep this screen awake"),
     .explanation = QStringLiteral("Turn this off on a workstation that should lock like any other computer. A "
                                   "screen that sleeps can hide an incoming signal until someone wakes it."),
     .key = {},
     .place = RowPlace::windowSection,
     .glyph = DeviceGlyph::sun,
     .sectionTitle = QStringLiteral("Screen sleep"),
     .sectionScope = QStringLiteral("This device only. Each device decides whether it stays awake.")},
    {.field = &DeviceOptions::notificationShowMessage,
     .what = "Notification message",
     .title = QStringLiteral("Show signal text in notifications"),
     .explanation = QStringLiteral("On by default. A notification stays in the system notification centre after it "
                                   "is dismissed, where anyone at this workstation can read it. Turn this off on a "
                                   "shared or public-facing machine."),
     .key = {},
     .place = RowPlace::windowSection,
     .glyph = DeviceGlyph::bell,
     .sectionTitle = QStringLiteral("Desktop notifications"),
     .sectionScope = QStringLiteral("This device only. Each device decides what its notifications say."),
     .extraLine = QStringLiteral("When this window is minimized, an incoming signal also shows a notification naming "
                                 "the channel. The alert sound plays either way.")},
    {.field = &DeviceOptions::bringToFront,
     .what = "Bring to front",
     .title = QStringLiteral("Bring Corvane to the front when a signal arrives"),
     .explanation = QStringLiteral("Off by default. When this screen sounds for a signal from another screen, the "
                                   "window comes forward over your other programs, and opens again if it was "
                                   "minimized. Whatever you are typing in keeps the keyboard."),
     .key = QStringLiteral("bring-to-front-check"),
     .place = RowPlace::windowSection,
     .glyph = DeviceGlyph::stack,
     .sectionTitle = QStringLiteral("Bring to front"),
     .sectionScope = QStringLiteral("This device only. Each computer decides whether Corvane comes forward.")},
    {.field = &DeviceOptions::miniAfterSend,
     .what = "Mini after send",
     .title = QStringLiteral("Go back to Mini after sending"),
     .explanation = QStringLiteral("On by default. After \"Open to send\" in the Mini window, a signal that sends "
                                   "puts the window back in Mini. If the send fails, the full window stays open so "
                                   "you can retry."),
     .key = QStringLiteral("mini-after-send-check"),
     .place = RowPlace::windowSection,
     .glyph = DeviceGlyph::arrowsIn,
     .sectionTitle = QStringLiteral("Mini window"),
     .sectionScope = QStringLiteral("This device only. Each computer decides what Mini does after a send.")},
};

}  // namespace

ThisScreenTab::ThisScreenTab(SetupContext& context, ThisScreenDeps deps, QWidget* parent)
    : QWidget(parent), _context(context), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setup-this-screen"));
    // A precondition on the caller: the next line dereferences deviceOptions, and Q_ASSERT does
    // nothing in a release build.
    Q_ASSERT(_deps.deviceOptions);
    _settings = new DeviceSettings(_context, *_deps.deviceOptions, this);
    _alertSounds = new AlertSoundsCard(*_settings, _deps.makeAudioPlayer, *this);
    _themeCard = new ThemeCard(*_settings, *this);
    connect(_settings, &DeviceSettings::optionsChanged, this, &ThisScreenTab::_sync);
    _build();
    // The signal reports later changes; this call brings the controls to the options as they are
    // now.
    _sync();
    refresh();
}

ThisScreenTab::~ThisScreenTab() = default;

// The window sections show unless the touch look is on. An injected touchLook decides when set;
// otherwise the answer from services is used.
bool ThisScreenTab::showsWindowSections() const {
    return !(_deps.touchLook ? _deps.touchLook() : services::touchLookRequested());
}

// Walks kDeviceRows once, so the table's order is the order on screen, apart from status rows,
// which are gathered in one section. Run it once only: it installs the layout and appends to the
// lists that _sync goes through.
void ThisScreenTab::_build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    _scope = widgets::tabScope(
        QStringLiteral("Changes here apply to this screen only. Each screen can be set up its own way."), this);
    column->addWidget(_scope);
    const bool desktop = showsWindowSections();
    // Empty until the first status row comes up; that row creates the section and fixes its place
    // in the column, and later status rows join it wherever they stand in the table.
    std::optional<DeviceSection> statusCards;
    for (const DeviceRow& row : kDeviceRows) {
        // The handler keeps a reference to the row, which works because kDeviceRows lives as long
        // as the program. Looping over a temporary copy of the list would leave it dangling.
        auto* check = new widgets::SetupCheckRow(
            [this, &row](bool on) {
                // The channel row takes this branch, since it has a rule beyond the write; the
                // other rows have a null change and share setFlag.
                if (row.change)
                    (_settings->*row.change)(on);
                else
                    _settings->setFlag(row.field, on, row.what);
            },
            row.explanation, row.title, row.shownOn, row.key);
        _checks << RowCheck{row.field, check};
        switch (row.place) {
            case RowPlace::card: column->addWidget(new widgets::StatusCard(check, this)); break;
            case RowPlace::statusCards:
                if (!statusCards) {
                    statusCards = deviceSection(
                        DeviceGlyph::sliders, QStringLiteral("Status cards"),
                        QStringLiteral("This device only. Each device can show its own amount of detail."), this);
                    column->addWidget(statusCards->card);
                }
                statusCards->body->addWidget(check);
                // Follows the last check too, which also separates it from the timer styles added
                // after the loop.
                statusCards->body->addSpacing(kDeviceCheckGap);
                break;
            case RowPlace::section:
            // Both places build the same section; the window kind is also recorded and, in the
            // touch look, hidden. Its check still exists then, and _sync keeps it current.
            case RowPlace::windowSection: {
                QWidget* section =
                    _buildCheckSection(row.glyph, row.sectionTitle, row.sectionScope, check, row.extraLine);
                column->addWidget(section);
                if (row.place == RowPlace::windowSection) {
                    _windowSections << section;
                    if (!desktop) section->hide();
                }
                break;
            }
        }
        // Extras hang on a row, so moving the row in the table moves them too: the layout card
        // follows simple mode, the text size follows the channel row.
        if (row.then == RowThen::layoutCard) {
            _layoutCard = new LayoutCard(_context, this);
            column->addWidget(_layoutCard);
        } else if (row.then == RowThen::stripTextSize) {
            column->addWidget(_buildStripTextSizeSection());
        }
    }
    // Added after the loop, so it stands below every status check, even if a status row is moved
    // to the end of the table.
    if (statusCards) statusCards->body->addWidget(_buildTimerStyleChooser());
    column->addWidget(_alertSounds->build());
    column->addWidget(_themeCard->build());
    // Takes up the spare height, so the cards stay at the top instead of spreading out.
    column->addStretch(1);
}

// Puts one check in a section of its own. An extra line goes above the check with a gap after it;
// an empty one adds neither label nor gap. In the table only the desktop notifications row has
// one.
QWidget* ThisScreenTab::_buildCheckSection(DeviceGlyph glyph, const QString& title, const QString& scope,
                                           widgets::SetupCheckRow* check, const QString& extraLine) {
    const DeviceSection section = deviceSection(glyph, title, scope, this);
    if (!extraLine.isEmpty()) {
        section.body->addWidget(widgets::themedLabel(extraLine, ui::TextStyle::small, widgets::TextRole::muted));
        section.body->addSpacing(kDeviceCheckGap);
    }
    section.body->addWidget(check);
    return section.card;
}

// Three chips that work as one choice. A click only passes the size to the settings; the chosen
// mark is set in _sync.
QWidget* ThisScreenTab::_buildStripTextSizeSection() {
    const DeviceSection section =
        deviceSection(DeviceGlyph::textSize, QStringLiteral("Recent signals text size"),
                      QStringLiteral("This device only. Each device can set its own text size."), this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const models::StripTextSize size :
         {models::StripTextSize::normal, models::StripTextSize::large, models::StripTextSize::extraLarge}) {
        auto* chip = new StripSizeChip(size);
        connect(chip, &QAbstractButton::clicked, this, [this, size] { _settings->pickStripTextSize(size); });
        _sizeChips << chip;
        row->addWidget(chip, 1);
    }
    section.body->addLayout(row);
    return section.card;
}

// Makes two sample cards, fill and bar, from the same card inputs, so the fill flag and the texts
// are all that differ. A click on either passes the matching value of one flag to the settings.
QWidget* ThisScreenTab::_buildTimerStyleChooser() {
    // One frozen instant: the samples never tick.
    const models::Timestamp frozen = models::Timestamp::now();
    const auto theme = ui::AppThemeLookup::of(this);
    const QString noun = models::personNoun(theme.pack());
    // The button and the entry below share the id "sample" and the label; change them together.
    const QList<models::RoomStateButton> states = {
        models::RoomStateButton({.id = QStringLiteral("sample"), .label = noun + QStringLiteral(" in"), .tone = 1})};
    widgets::RoomStateCardInputs card;
    card.room = QStringLiteral("Exam 2");
    // The entry starts 240 s before the frozen instant with a duration of 600 s. As the clock
    // returns that same instant, the samples stay at 240 of 600 s, or 40 percent, however long the
    // tab is open.
    card.entry = models::RoomStateEntry(frozen.addSecs(-240), QStringLiteral("sample"), noun + QStringLiteral(" in"),
                                        std::chrono::seconds(600));
    card.stateButtons = states;
    card.showLastSignal = false;
    // Captures the instant by value, as the card may call this after the method has returned.
    card.clock = [frozen] { return frozen; };
    card.people = {models::Presence({.kind = models::PresenceKind::patient,
                                     .n = 3,
                                     .room = QStringLiteral("Exam 2"),
                                     .since = frozen,
                                     .movedAt = frozen})};
    card.preview = true;

    auto* chooser = new QWidget;
    auto* column = new QVBoxLayout(chooser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(widgets::themedLabel(QStringLiteral("How a card shows a running timer"), ui::TextStyle::lead,
                                           widgets::TextRole::ink, chooser, QFont::DemiBold));
    column->addSpacing(8);
    auto* samples = new QWidget(chooser);
    auto* flow = new ui::FlowLayout(samples, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // Captures by reference, which holds because it is called only inside this method; the click
    // handler outlives the call and so copies fill.
    const auto sample = [&](bool fill, const QString& title, const QString& explanation) {
        auto* view = new TimerStyleSample(fill, title, explanation, card, samples);
        // Clicking Fill passes true and Bar false, also when that style is already chosen.
        connect(view, &QAbstractButton::clicked, this, [this, fill] {
            _settings->setFlag(&models::DeviceOptions::roomCardTimerFill, fill, "Room card timer fill");
        });
        _timerSamples << view;
        flow->addWidget(view);
    };
    sample(true, QStringLiteral("Fill"), QStringLiteral("The card drains from the top; smaller cards."));
    sample(false, QStringLiteral("Bar"), QStringLiteral("A bar along the bottom with its own line."));
    column->addWidget(samples);
    return chooser;
}

// Shows the scope line to those who may edit the board and hides it from others. It reads the
// right when called, so a change of rights shows only after another call, and it needs the line
// that _build makes.
void ThisScreenTab::refresh() { _scope->setVisible(_context.can(models::Capability::editBoard)); }

// Goes one way only, from the options to the controls. It sets every control afresh, so it needs
// no record of which option changed.
void ThisScreenTab::_sync() {
    const models::DeviceOptions& o = _settings->options();
    // as_const keeps the loop from detaching the list, which a range loop over a non-const QList
    // can do.
    for (const RowCheck& row : std::as_const(_checks)) row.check->setValue(o.*row.field);
    for (StripSizeChip* chip : std::as_const(_sizeChips)) chip->setChosen(chip->size() == o.stripTextSize);
    // With roomCardTimerFill true the Fill sample matches and Bar does not; with false it is the
    // reverse, so exactly one is marked.
    for (TimerStyleSample* sample : std::as_const(_timerSamples))
        sample->setChosen(sample->fill() == o.roomCardTimerFill);
    _alertSounds->sync();
}

}  // namespace corvane::screens::setup
