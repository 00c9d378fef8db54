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

ThisScreenTab::ThisScreenTab(SetupContext& context, ThisScreenDeps deps, QWidget* parent)
    : QWidget(parent), _context(context), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setup-this-screen"));
    Q_ASSERT(_deps.deviceOptions);
    _settings = new DeviceSettings(_context, *_deps.deviceOptions, this);
    _alertSounds = new AlertSoundsCard(*_settings, _deps.makeAudioPlayer, *this);
    _themeCard = new ThemeCard(*_settings, *this);
    connect(_settings, &DeviceSettings::optionsChanged, this, &ThisScreenTab::_sync);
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

    // A plain on/off option: its row writes the option through the device settings.
    const auto check = [this](const DeviceCheckText& text, bool models::DeviceOptions::*field, const char* what) {
        return new widgets::SetupCheckRow([this, field, what](bool on) { _settings->setFlag(field, on, what); },
                                          text.explanation, text.title, false, text.key);
    };
    _emergencyHidden = check(kDeviceEmergencyText, &models::DeviceOptions::emergencyHidden, "Emergency hidden");
    column->addWidget(_buildCheckSection(DeviceGlyph::eyeOff, QStringLiteral("Emergency button"),
                                         QStringLiteral("This device only. Each device can show or hide its own "
                                                        "emergency button."),
                                         _emergencyHidden));
    _channelSwitcherHidden = new widgets::SetupCheckRow(
        [this](bool hidden) { _settings->toggleChannelSwitcherHidden(hidden); }, kDeviceSwitcherText.explanation,
        kDeviceSwitcherText.title, false, kDeviceSwitcherText.key);
    column->addWidget(_buildCheckSection(
        DeviceGlyph::sliders, QStringLiteral("Listening channels"),
        QStringLiteral("This device only. The main screen shows which channels this device listens to; a screen that "
                       "only needs Main can hide it."),
        _channelSwitcherHidden));
    column->addWidget(_buildStripTextSizeSection());
    // The window sections, only in the desktop look.
    _screenAwake = check(kDeviceAwakeText, &models::DeviceOptions::screenAwake, "Screen awake");
    _notificationShowMessage =
        check(kDeviceNotificationText, &models::DeviceOptions::notificationShowMessage, "Notification message");
    _bringToFront = check(kDeviceBringToFrontText, &models::DeviceOptions::bringToFront, "Bring to front");
    _miniAfterSend = check(kDeviceMiniAfterSendText, &models::DeviceOptions::miniAfterSend, "Mini after send");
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
    column->addWidget(_alertSounds->build());
    column->addWidget(_themeCard->build());
    column->addStretch(1);
}

QWidget* ThisScreenTab::_buildSimpleModeCard() {
    _simpleMode =
        new widgets::SetupCheckRow([this](bool on) { _settings->toggleSimpleMode(on); },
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
        new widgets::SetupCheckRow([this](bool on) { _settings->toggleRoomCardsOnMain(on); },
                                   kDeviceRoomCardsOnMainText.explanation, kDeviceRoomCardsOnMainText.title, false);
    _roomCardLastSignal =
        new widgets::SetupCheckRow([this](bool on) { _settings->toggleRoomCardLastSignal(on); },
                                   kDeviceLastSignalText.explanation, kDeviceLastSignalText.title, false);
    section.body->addWidget(_roomCardsOnMain);
    section.body->addSpacing(kDeviceCheckGap);
    section.body->addWidget(_roomCardLastSignal);
    section.body->addSpacing(kDeviceCheckGap);
    section.body->addWidget(_buildTimerStyleChooser());
    return section.card;
}

QWidget* ThisScreenTab::_buildQuickRepliesShownCard() {
    _quickRepliesShown =
        new widgets::SetupCheckRow([this](bool on) { _settings->toggleQuickRepliesShown(on); },
                                   kDeviceQuickRepliesText.explanation, kDeviceQuickRepliesText.title, true);
    return new widgets::StatusCard(_quickRepliesShown, this);
}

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
    column->addWidget(widgets::themedLabel(QStringLiteral("How a card shows a running timer"), ui::TextStyle::lead,
                                           widgets::TextRole::ink, chooser, QFont::DemiBold));
    column->addSpacing(8);
    auto* samples = new QWidget(chooser);
    auto* flow = new ui::FlowLayout(samples, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto sample = [&](bool fill, const QString& title, const QString& explanation) {
        auto* view = new TimerStyleSample(fill, title, explanation, card, samples);
        connect(view, &QAbstractButton::clicked, this, [this, fill] { _settings->toggleRoomCardTimerFill(fill); });
        _timerSamples << view;
        flow->addWidget(view);
    };
    sample(true, QStringLiteral("Fill"), QStringLiteral("The card drains from the top; smaller cards."));
    sample(false, QStringLiteral("Bar"), QStringLiteral("A bar along the bottom with its own line."));
    column->addWidget(samples);
    return chooser;
}

void ThisScreenTab::refresh() { _scope->setVisible(_context.can(models::Capability::editBoard)); }

void ThisScreenTab::_sync() {
    const models::DeviceOptions& o = _settings->options();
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
    for (StripSizeChip* chip : std::as_const(_sizeChips)) chip->setChosen(chip->size() == o.stripTextSize);
    for (TimerStyleSample* sample : std::as_const(_timerSamples))
        sample->setChosen(sample->fill() == o.roomCardTimerFill);
    _alertSounds->sync();
}

}  // namespace corvane::screens::setup
