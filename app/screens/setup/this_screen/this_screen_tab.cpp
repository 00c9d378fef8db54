#include "screens/setup/this_screen/this_screen_tab.h"

#include "screens/setup/shell/setup_cards.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/device/pack_stores.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::screens::setup {

namespace {

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

QString summaryOf(const DeviceOptions& o) {
    const QStringList lines = {
        QStringLiteral("Simple main screen: ") + onOff(o.simpleMode),
        QStringLiteral("Status board on the main screen: ") + onOff(o.roomCardsOnMain),
        QStringLiteral("Room cards show the last signal: ") + onOff(o.roomCardShowLastSignal),
        QStringLiteral("Room cards fill with the time: ") + onOff(o.roomCardTimerFill),
        QStringLiteral("Quick replies shown: ") + onOff(o.quickRepliesShown),
        QStringLiteral("Emergency button hidden: ") + onOff(o.emergencyHidden),
        QStringLiteral("Channel switcher hidden: ") + onOff(o.channelSwitcherHidden),
        QStringLiteral("Recent signals text size: ") + models::stripTextSizeLabel(o.stripTextSize),
        QStringLiteral("Keep the display awake: ") + onOff(o.screenAwake),
        QStringLiteral("Notifications show the message: ") + onOff(o.notificationShowMessage),
        QStringLiteral("Bring to front on a signal: ") + onOff(o.bringToFront),
        QStringLiteral("Mini window after sending: ") + onOff(o.miniAfterSend),
        QStringLiteral("Alert sound muted: ") + onOff(o.alertSoundMuted),
        QStringLiteral("Alert repeats: ") + onOff(o.alertRepeat),
        QStringLiteral("Only the buttons' own sounds: ") + onOff(o.buttonSoundsOnly),
        QStringLiteral("Alert volume: %1 %").arg(std::lround(o.alertVolume * 100)),
        QStringLiteral("Sound pack: ") + models::soundPackDisplayName(o.soundPack),
    };
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

ThisScreenTab::ThisScreenTab(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("setup-this-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    _scope = tabScope(QStringLiteral("Changes here apply to this screen only. Each screen can be set up its own way."),
                      this);
    column->addWidget(_scope);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(themedLabel(QStringLiteral("This device"), 20, TextRole::ink, body, QFont::Bold));
    _summary = themedLabel(summaryOf(_options), 13, TextRole::muted, body);
    _summary->setObjectName(QStringLiteral("setup-device-options"));
    bodyColumn->addWidget(_summary);
    column->addWidget(new StatusCard(body, this));
    column->addStretch(1);
    refresh();
}

void ThisScreenTab::refresh() { _scope->setVisible(_context.can(models::Capability::editBoard)); }

void ThisScreenTab::_set(const DeviceOptions& options) {
    if (options == _options) return;
    _options = options;
    _summary->setText(summaryOf(_options));
    emit optionsChanged();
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
