#include "screens/setup/this_screen/this_screen_tab.h"

#include "models/rooms/room_state_defaults.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_texts.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/layout_card.h"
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

namespace corvane::screens::setup {

namespace {

constexpr int kDeviceCheckGap = 12;

struct DeviceCheckText {
    QString title;
    QString explanation;
    QString key;
};

const DeviceCheckText kDeviceRoomCardsOnMainText{
    QStringLiteral("Show the status board on the main screen"),
    QStringLiteral("Under the message box, so you can see the whole board while you compose."),
    {}};
const DeviceCheckText kDeviceLastSignalText{
    QStringLiteral("Show the last signal on each card"),
    QStringLiteral("Off, a card shows the name, its status, and how long it has been in it."),
    {}};
const DeviceCheckText kDeviceQuickRepliesText{
    QStringLiteral("Show the quick reply buttons when a signal arrives"),
    QStringLiteral("Off, a signal shows its banner with Acknowledge and the button grid stays; Clear dismisses. The "
                   "account can turn them off for every screen in Buttons."),
    {}};
const DeviceCheckText kDeviceEmergencyText{
    QStringLiteral("Hide the emergency button on this device"),
    QStringLiteral("This device still receives and displays every emergency signal."),
    {}};
const DeviceCheckText kDeviceSwitcherText{
    QStringLiteral("Listen to Main only and hide the channel list"),
    QStringLiteral("Turning this on puts this device on the Main channel alone; the emergency alarm still arrives. "
                   "Turn it off to choose channels again."),
    {}};
const DeviceCheckText kDeviceAwakeText{
    QStringLiteral("Keep this screen awake"),
    QStringLiteral("Turn this off on a workstation that should lock like any other computer. A screen that sleeps "
                   "can hide an incoming signal until someone wakes it."),
    {}};
const DeviceCheckText kDeviceNotificationText{
    QStringLiteral("Show signal text in notifications"),
    QStringLiteral("On by default. A notification stays in the system notification centre after it is dismissed, "
                   "where anyone at this workstation can read it. Turn this off on a shared or public-facing "
                   "machine."),
    {}};
const DeviceCheckText kDeviceBringToFrontText{
    QStringLiteral("Bring Corvane to the front when a signal arrives"),
    QStringLiteral("Off by default. When this screen sounds for a signal from another screen, the window comes "
                   "forward over your other programs, and opens again if it was minimized. Whatever you are "
                   "typing in keeps the keyboard."),
    QStringLiteral("bring-to-front-check")};
const DeviceCheckText kDeviceMiniAfterSendText{
    QStringLiteral("Go back to Mini after sending"),
    QStringLiteral("On by default. After \"Open to send\" in the Mini window, a signal that sends puts the window "
                   "back in Mini. If the send fails, the full window stays open so you can retry."),
    QStringLiteral("mini-after-send-check")};

}  // namespace

double volumeAtStep(int step) { return 0.25 + 0.05 * std::clamp(step, 0, kVolumeSteps); }

int stepOfVolume(double volume) { return std::clamp(int(std::lround((volume - 0.25) / 0.05)), 0, kVolumeSteps); }

ThisScreenTab::ThisScreenTab(SetupContext& context, ThisScreenDeps deps, QWidget* parent)
    : QWidget(parent), _context(context), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setup-this-screen"));
    _build();
    _sync();
    refresh();
}

ThisScreenTab::~ThisScreenTab() = default;

bool ThisScreenTab::showsWindowSections() const {
    return !(_deps.touchLook ? _deps.touchLook() : services::touchLookRequested());
}

void ThisScreenTab::_build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    _scope = widgets::tabScope(
        QStringLiteral("Changes here apply to this screen only. Each screen can be set up its own way."), this);
    column->addWidget(_scope);
    column->addWidget(_buildSimpleModeCard());
    _layoutCard = new LayoutCard(_context, this);
    column->addWidget(_layoutCard);
    column->addWidget(_buildRoomCardDisplaySection());
    column->addWidget(_buildQuickRepliesShownCard());

    const auto check = [this](const DeviceCheckText& text, void (ThisScreenTab::*handler)(bool)) {
        return new widgets::RoomCardCheck([this, handler](bool on) { (this->*handler)(on); }, text.explanation,
                                          text.title, false, text.key);
    };
    _emergencyHidden = check(kDeviceEmergencyText, &ThisScreenTab::toggleEmergencyHidden);
    column->addWidget(_buildCheckSection(DeviceGlyph::eyeOff, QStringLiteral("Emergency button"),
                                         QStringLiteral("This device only. Each device can show or hide its own "
                                                        "emergency button."),
                                         _emergencyHidden));
    _channelSwitcherHidden = check(kDeviceSwitcherText, &ThisScreenTab::toggleChannelSwitcherHidden);
    column->addWidget(_buildCheckSection(
        DeviceGlyph::sliders, QStringLiteral("Listening channels"),
        QStringLiteral("This device only. The main screen shows which channels this device listens to; a screen that "
                       "only needs Main can hide it."),
        _channelSwitcherHidden));
    column->addWidget(_buildStripTextSizeSection());
    // The window sections, only in the desktop look.
    _screenAwake = check(kDeviceAwakeText, &ThisScreenTab::toggleScreenAwake);
    _notificationShowMessage = check(kDeviceNotificationText, &ThisScreenTab::toggleNotificationShowMessage);
    _bringToFront = check(kDeviceBringToFrontText, &ThisScreenTab::toggleBringToFront);
    _miniAfterSend = check(kDeviceMiniAfterSendText, &ThisScreenTab::toggleMiniAfterSend);
    _windowSections = {
        _buildCheckSection(DeviceGlyph::sun, QStringLiteral("Screen sleep"),
                           QStringLiteral("This device only. Each device decides whether it stays awake."),
                           _screenAwake),
        _buildCheckSection(DeviceGlyph::bell, QStringLiteral("Desktop notifications"),
                           QStringLiteral("This device only. Each device decides what its notifications say."),
                           _notificationShowMessage,
                           QStringLiteral("When this window is minimized, an incoming signal also shows a "
                                          "notification naming the channel. The alert sound plays either way.")),
        _buildCheckSection(DeviceGlyph::stack, QStringLiteral("Bring to front"),
                           QStringLiteral("This device only. Each computer decides whether Corvane comes forward."),
                           _bringToFront),
        _buildCheckSection(DeviceGlyph::arrowsIn, QStringLiteral("Mini window"),
                           QStringLiteral("This device only. Each computer decides what Mini does after a send."),
                           _miniAfterSend),
    };
    const bool desktop = showsWindowSections();
    for (QWidget* section : std::as_const(_windowSections)) {
        column->addWidget(section);
        if (!desktop) section->hide();
    }
    column->addWidget(_buildSoundSection());
    column->addWidget(_buildThemeSection());
    column->addStretch(1);
}

QWidget* ThisScreenTab::_buildSimpleModeCard() {
    _simpleMode =
        new widgets::RoomCardCheck([this](bool on) { toggleSimpleMode(on); },
                                   QStringLiteral("Shows your buttons and room cards only. Turn it off to switch "
                                                  "between Classic, Floor plan, List, History and Cards on the main "
                                                  "screen."),
                                   QStringLiteral("Simple main screen"), false, QStringLiteral("simple-mode"));
    return new widgets::StatusCard(_simpleMode, this);
}

QWidget* ThisScreenTab::_buildRoomCardDisplaySection() {
    const DeviceSection section =
        deviceSection(DeviceGlyph::sliders, QStringLiteral("Status cards"),
                      QStringLiteral("This device only. Each device can show its own amount of detail."), this);
    _roomCardsOnMain =
        new widgets::RoomCardCheck([this](bool on) { toggleRoomCardsOnMain(on); },
                                   kDeviceRoomCardsOnMainText.explanation, kDeviceRoomCardsOnMainText.title, false);
    _roomCardLastSignal =
        new widgets::RoomCardCheck([this](bool on) { toggleRoomCardLastSignal(on); }, kDeviceLastSignalText.explanation,
                                   kDeviceLastSignalText.title, false);
    section.body->addWidget(_roomCardsOnMain);
    section.body->addSpacing(kDeviceCheckGap);
    section.body->addWidget(_roomCardLastSignal);
    section.body->addSpacing(kDeviceCheckGap);
    section.body->addWidget(_buildTimerStyleChooser());
    return section.card;
}

QWidget* ThisScreenTab::_buildQuickRepliesShownCard() {
    _quickRepliesShown =
        new widgets::RoomCardCheck([this](bool on) { toggleQuickRepliesShown(on); },
                                   kDeviceQuickRepliesText.explanation, kDeviceQuickRepliesText.title, true);
    return new widgets::StatusCard(_quickRepliesShown, this);
}

QWidget* ThisScreenTab::_buildCheckSection(DeviceGlyph glyph, const QString& title, const QString& scope,
                                           widgets::RoomCardCheck* check, const QString& extraLine) {
    const DeviceSection section = deviceSection(glyph, title, scope, this);
    if (!extraLine.isEmpty()) {
        section.body->addWidget(widgets::themedLabel(extraLine, 12, widgets::TextRole::muted));
        section.body->addSpacing(kDeviceCheckGap);
    }
    section.body->addWidget(check);
    return section.card;
}

QWidget* ThisScreenTab::_buildStripTextSizeSection() {
    const DeviceSection section =
        deviceSection(DeviceGlyph::textSize, QStringLiteral("Recent signals text size"),
                      QStringLiteral("This device only. Each device can set its own text size."), this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const models::StripTextSize size :
         {models::StripTextSize::normal, models::StripTextSize::large, models::StripTextSize::extraLarge}) {
        auto* chip = new StripSizeChip(size);
        connect(chip, &QAbstractButton::clicked, this, [this, size] { pickStripTextSize(size); });
        _sizeChips << chip;
        row->addWidget(chip, 1);
    }
    section.body->addLayout(row);
    return section.card;
}

QWidget* ThisScreenTab::_buildTimerStyleChooser() {
    // One frozen instant: the samples never tick.
    const models::Timestamp frozen = models::Timestamp::now();
    const auto theme = ui::AppThemeLookup::of(this);
    const QString noun = models::personNoun(theme.pack());
    const QList<models::RoomStateButton> states = {
        models::RoomStateButton(QStringLiteral("sample"), noun + QStringLiteral(" in"), 1, false)};
    widgets::RoomStateCardInputs card;
    card.room = QStringLiteral("Exam 2");
    card.entry = models::RoomStateEntry(frozen.addSecs(-240), QStringLiteral("sample"), noun + QStringLiteral(" in"),
                                        std::chrono::seconds(600));
    card.stateButtons = states;
    card.showLastSignal = false;
    card.clock = [frozen] { return frozen; };
    card.people = {
        models::Presence(models::PresenceKind::patient, 3, QString(), QStringLiteral("Exam 2"), frozen, frozen)};
    card.preview = true;

    auto* chooser = new QWidget;
    auto* column = new QVBoxLayout(chooser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(widgets::themedLabel(QStringLiteral("How a card shows a running timer"), 15,
                                           widgets::TextRole::ink, chooser, QFont::DemiBold));
    column->addSpacing(8);
    auto* samples = new QWidget(chooser);
    auto* flow = new ui::FlowLayout(samples, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto sample = [&](bool fill, const QString& title, const QString& explanation) {
        auto* view = new TimerStyleSample(fill, title, explanation, card, samples);
        connect(view, &QAbstractButton::clicked, this, [this, fill] { toggleRoomCardTimerFill(fill); });
        _timerSamples << view;
        flow->addWidget(view);
    };
    sample(true, QStringLiteral("Fill"), QStringLiteral("The card drains from the top; smaller cards."));
    sample(false, QStringLiteral("Bar"), QStringLiteral("A bar along the bottom with its own line."));
    column->addWidget(samples);
    return chooser;
}

void ThisScreenTab::refresh() { _scope->setVisible(_context.can(models::Capability::editBoard)); }

void ThisScreenTab::_set(const DeviceOptions& options) {
    if (options == _options) return;
    _options = options;
    _sync();
    emit optionsChanged();
}

void ThisScreenTab::_sync() {
    const DeviceOptions& o = _options;
    _simpleMode->setValue(o.simpleMode);
    _roomCardsOnMain->setValue(o.roomCardsOnMain);
    _roomCardLastSignal->setValue(o.roomCardShowLastSignal);
    _quickRepliesShown->setValue(o.quickRepliesShown);
    _emergencyHidden->setValue(o.emergencyHidden);
    _channelSwitcherHidden->setValue(o.channelSwitcherHidden);
    _screenAwake->setValue(o.screenAwake);
    _notificationShowMessage->setValue(o.notificationShowMessage);
    _bringToFront->setValue(o.bringToFront);
    _miniAfterSend->setValue(o.miniAfterSend);
    _alertSoundMuted->setValue(o.alertSoundMuted);
    _alertRepeat->setValue(o.alertRepeat);
    _buttonSoundsOnly->setValue(o.buttonSoundsOnly);
    for (StripSizeChip* chip : std::as_const(_sizeChips)) chip->setChosen(chip->size() == o.stripTextSize);
    for (TimerStyleSample* sample : std::as_const(_timerSamples))
        sample->setChosen(sample->fill() == o.roomCardTimerFill);
    for (SoundPackRow* row : std::as_const(_packRows)) row->setChosen(row->pack() == o.soundPack);
    if (!_volume->isSliderDown()) {
        const QSignalBlocker quiet(_volume);
        _volume->setValue(stepOfVolume(o.alertVolume));
    }
    const QString percent = QString::number(std::lround(o.alertVolume * 100)) + QLatin1Char('%');
    _volumeValue->setText(percent);
    // The drag label: the same percentage while the slider is held.
    _volume->setToolTip(percent);
}

template <typename T, typename Read>
QCoro::Task<void> ThisScreenTab::_loadInto(T DeviceOptions::*field, Read read) {
    QPointer<ThisScreenTab> self(this);
    // The frame's own facade: the preference store outlives the screen, the context may not.
    services::DeviceStore store(_context.prefs());
    const T value = co_await read(store);
    if (!self) co_return;
    DeviceOptions next = _options;
    next.*field = value;
    _set(next);
}

QCoro::Task<void> ThisScreenTab::loadEmergencyHidden() {
    return _loadInto(&DeviceOptions::emergencyHidden,
                     [](services::DeviceStore& store) { return store.emergencyButtonHidden(); });
}

QCoro::Task<void> ThisScreenTab::loadChannelSwitcherHidden() {
    return _loadInto(&DeviceOptions::channelSwitcherHidden,
                     [](services::DeviceStore& store) { return store.channelSwitcherHidden(); });
}

QCoro::Task<void> ThisScreenTab::loadStripTextSize() {
    return _loadInto(&DeviceOptions::stripTextSize,
                     [](services::DeviceStore& store) { return store.recentStripTextSize(); });
}

QCoro::Task<void> ThisScreenTab::loadScreenAwake() {
    return _loadInto(&DeviceOptions::screenAwake, [](services::DeviceStore& store) { return store.screenAwake(); });
}

QCoro::Task<void> ThisScreenTab::loadNotificationShowMessage() {
    return _loadInto(&DeviceOptions::notificationShowMessage,
                     [](services::DeviceStore& store) { return store.notificationShowMessage(); });
}

QCoro::Task<void> ThisScreenTab::loadAlertSoundMuted() {
    return _loadInto(&DeviceOptions::alertSoundMuted,
                     [](services::DeviceStore& store) { return store.alertSoundMuted(); });
}

QCoro::Task<void> ThisScreenTab::loadAlertRepeat() {
    return _loadInto(&DeviceOptions::alertRepeat, [](services::DeviceStore& store) { return store.alertRepeat(); });
}

QCoro::Task<void> ThisScreenTab::loadBringToFront() {
    return _loadInto(&DeviceOptions::bringToFront,
                     [](services::DeviceStore& store) { return store.bringToFrontOnSignal(); });
}

QCoro::Task<void> ThisScreenTab::loadMiniAfterSend() {
    return _loadInto(&DeviceOptions::miniAfterSend, [](services::DeviceStore& store) { return store.miniAfterSend(); });
}

QCoro::Task<void> ThisScreenTab::loadButtonSoundsOnly() {
    return _loadInto(&DeviceOptions::buttonSoundsOnly,
                     [](services::DeviceStore& store) { return store.buttonSoundsOnly(); });
}

QCoro::Task<void> ThisScreenTab::loadAlertVolume() {
    return _loadInto(&DeviceOptions::alertVolume, [](services::DeviceStore& store) { return store.alertVolume(); });
}

QCoro::Task<void> ThisScreenTab::loadSoundPack() {
    QPointer<ThisScreenTab> self(this);
    services::SoundStore store(_context.prefs());
    const models::SoundPack pack = co_await store.pack();
    if (!self) co_return;
    DeviceOptions next = _options;
    next.soundPack = pack;
    _set(next);
    _context.setSoundPack(pack);
}

QCoro::Task<void> ThisScreenTab::loadRoomCardPrefs() {
    QPointer<ThisScreenTab> self(this);
    services::DeviceStore store(_context.prefs());
    const bool lastSignal = co_await store.roomCardShowLastSignal();
    if (!self) co_return;
    const bool onMain = co_await store.roomCardsOnMain();
    if (!self) co_return;
    const bool repliesShown = co_await store.quickRepliesShown();
    if (!self) co_return;
    const bool timerFill = co_await store.roomCardTimerFill();
    if (!self) co_return;
    const std::optional<bool> simple = co_await store.simpleMode();
    if (!self) co_return;
    emit roomCardPrefsLoaded();
    DeviceOptions next = _options;
    next.roomCardShowLastSignal = lastSignal;
    next.roomCardsOnMain = onMain;
    next.quickRepliesShown = repliesShown;
    next.roomCardTimerFill = timerFill;
    next.simpleMode = simple.value_or(false);  // not yet settled counts as off
    _set(next);
}

}  // namespace corvane::screens::setup
