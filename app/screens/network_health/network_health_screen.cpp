/*
 * Builds the network health screen and keeps it current from the page service, the reconnect
 * health and the LAN transport. The constructor fills in default dependencies, creates the
 * widgets, reads the first values and subscribes. From then on a change of state, level, outage or
 * peers updates a field and calls _redraw, which takes one snapshot and hands it to the verdict
 * and the cards. The log and the refusals are redrawn separately, on opening and on refresh. The
 * coroutines watch _life and leave the screen's members alone if it ended while they were
 * suspended.
 */
#include "screens/network_health/network_health_screen.h"

#include "platform/clipboard/clipboard.h"
#include "platform/unawaited_task.h"
#include "screens/network_health/diagnostic_categories.h"
#include "screens/network_health/episode_buckets.h"
#include "screens/network_health/health_charts.h"
#include "screens/network_health/verdict_block.h"
#include "services/device/device_store.h"
#include "services/lan/lan_shared_ring.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "ui/clear_layout.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/charts/painted_chart.h"

#include <QCoroTimer>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// Shared by the log list and the label that replaces it when empty, so the card keeps its height
// when they swap.
constexpr int kLogHeight = 284;

// A width of 0 leaves the width to the layout.
widgets::CorvButton* greenButton(const QString& label, int width, QWidget* parent) {
    auto* button = new widgets::CorvButton(
        label, [](const ui::AppButtons& b) { return b.go; }, parent);
    if (width > 0) button->setFixedWidth(width);
    button->setFixedHeight(44);
    return button;
}

// The rows start empty and are refilled in place by fillRows, so a redraw of these cards creates
// no widgets.
QList<widgets::InfoRow*> addRows(widgets::AdminCard* card, int count) {
    QList<widgets::InfoRow*> rows;
    for (int i = 0; i < count; ++i) {
        auto* row = new widgets::InfoRow(QString(), QString(), card);
        card->content()->addWidget(row);
        rows.append(row);
    }
    return rows;
}

// Pairs rows and values by position and stops at the shorter list: surplus values are dropped and
// surplus rows keep their old text.
void fillRows(const QList<widgets::InfoRow*>& rows, const QList<HealthRow>& values) {
    for (int i = 0; i < rows.size() && i < values.size(); ++i) rows[i]->set(values[i].first, values[i].second);
}

}  // namespace

// Members are initialised in the order the class declares them, so _hasTransport has to come
// before _deps there: it reads deps.peerView, which the move would already have taken away.
NetworkHealthScreen::NetworkHealthScreen(services::SignalRPageService& pageService,
                                         services::PageConnectionState stateAtOpening, services::LanTransport* lan,
                                         NetworkHealthDeps deps, QWidget* parent)
    : QWidget(parent),
      _service(pageService),
      _initialState(stateAtOpening),
      _transport(lan),
      _hasTransport(lan != nullptr || deps.peerView),
      _deps(std::move(deps)),
      _connState(stateAtOpening) {
    setObjectName(QStringLiteral("networkHealthScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Network Health screen"));
    // Has to be filled in before _now is read below; _redraw and copy also call the clock without
    // testing it.
    if (!_deps.clock) _deps.clock = [] { return QDateTime::currentDateTime(); };
    // _ownClipboard owns the default, and _deps.clipboard only points at it; a clipboard passed in
    // stays the caller's.
    if (!_deps.clipboard) {
        _ownClipboard = std::make_unique<platform::SystemClipboard>();
        _deps.clipboard = _ownClipboard.get();
    }
    _now = _deps.clock();
    // The widgets must exist before the tasks below are created. A QCoro task runs at once up to
    // its first suspension, so _loadLanOption could reach _redraw while still inside this
    // constructor.
    _buildLayout();
    // Opening, in order: the device's LAN option, the link values, the peers, the refusals, the streams.
    platform::startUnawaited(_loadLanOption(), QStringLiteral("LAN option"));
    _level = _service.health().level();
    _longOutage = _service.health().longOutage();
    _heldEntries = _service.diagnostics().entries();
    _takePeers();
    platform::startUnawaited(_loadRefusals(), QStringLiteral("Refused signals"));
    _subscribe();
    _redraw();
    _redrawLog();
    // Draws the empty record for now; _loadRefusals draws again once the event loop has resumed
    // it.
    _redrawRefusals();
}

// Ends the watch before the members go, so a coroutine resumed later finds the screen gone and
// returns.
NetworkHealthScreen::~NetworkHealthScreen() { _life.end(); }

void NetworkHealthScreen::_buildLayout() {
    auto* refreshButton = greenButton(QStringLiteral("Refresh"), 120, this);
    refreshButton->setObjectName(QStringLiteral("refresh"));
    refreshButton->setOnPressed([this] { refresh(); });
    const widgets::AdminPage page = widgets::adminPage(
        this, widgets::adminHeader(QStringLiteral("Network Health"), ui::TextStyle::hero, QFont::ExtraBold,
                                   {refreshButton, widgets::backButton(this, 90)}, this));
    page.scroll->setObjectName(QStringLiteral("healthList"));
    // The verdict stays in place while the list scrolls.
    _verdict = new VerdictBlock(this);
    page.column->insertWidget(1, _verdict);
    QWidget* body = page.body;
    QVBoxLayout* list = page.list;

    auto* drops = new widgets::AdminCard(QStringLiteral("Drops over the last hour"), body);
    _episodeChart = new widgets::PaintedChart(QStringLiteral("episodeChart"),
                                              QStringLiteral("Reconnect drops over the last hour"), 120, drops);
    // The counts and the theme are looked up at paint time, so _redraw only has to store new
    // counts and ask for an update.
    _episodeChart->setPaint([this](QPainter& painter, QSizeF size) {
        EpisodeBarsPainter(_episodeCounts, ui::AppThemeLookup::of(this)).paint(painter, size);
    });
    drops->content()->addWidget(_episodeChart);
    list->addWidget(drops);

    auto* doing = new widgets::AdminCard(QStringLiteral("What the app has been doing"), body);
    _categoryChart = new widgets::PaintedChart(QStringLiteral("categoryChart"),
                                               QStringLiteral("Diagnostic lines by category"), 140, doing);
    _categoryChart->setPaint([this](QPainter& painter, QSizeF size) {
        CategoryBarsPainter(_categoryCounts, ui::AppThemeLookup::of(this)).paint(painter, size);
    });
    doing->content()->addWidget(_categoryChart);
    list->addWidget(doing);

    auto* connection = new widgets::AdminCard(QStringLiteral("Connection"), body);
    connection->setObjectName(QStringLiteral("connectionCard"));
    // The row counts passed to addRows on this and the next cards must equal what connectionRows,
    // identityRows, diagnosticRows and refusalRows return: five, four, four and four. With fewer,
    // the last values would not be shown.
    _connectionRows = addRows(connection, 5);
    list->addWidget(connection);
    auto* identity = new widgets::AdminCard(QStringLiteral("Identity"), body);
    identity->setObjectName(QStringLiteral("identityCard"));
    _identityRows = addRows(identity, 4);
    list->addWidget(identity);
    auto* lines = new widgets::AdminCard(QStringLiteral("Diagnostic lines"), body);
    lines->setObjectName(QStringLiteral("diagnosticCard"));
    _diagnosticRows = addRows(lines, 4);
    list->addWidget(lines);

    auto* refusals = new widgets::AdminCard(QStringLiteral("Refused signals (all time)"), body);
    refusals->setObjectName(QStringLiteral("refusalCard"));
    _refusalRows = addRows(refusals, 4);
    // Holds the lines whose number varies, apart from the four fixed rows, so that clearing it
    // leaves those in place.
    _refusalList = new QWidget(refusals);
    _refusalListLayout = new QVBoxLayout(_refusalList);
    _refusalListLayout->setContentsMargins(0, 6, 0, 0);
    _refusalListLayout->setSpacing(2);
    refusals->content()->addWidget(_refusalList);
    list->addWidget(refusals);

    _lanCard = new widgets::AdminCard(QStringLiteral("LAN peers"), body);
    _lanCard->setObjectName(QStringLiteral("lanCard"));
    // _redrawLan empties this inner widget each time; the scan button sits beside it in the card
    // and so survives.
    _lanBody = new QWidget(_lanCard);
    auto* lanLayout = new QVBoxLayout(_lanBody);
    lanLayout->setContentsMargins(0, 0, 0, 0);
    lanLayout->setSpacing(4);
    _lanCard->content()->addWidget(_lanBody);
    // The button exists only with a LAN source, which is why _redrawLan tests the pointer before
    // using it.
    if (_hasTransport) {
        _scanButton = new widgets::CorvButton(
            QStringLiteral("Scan for peers"), [](const ui::AppButtons& b) { return b.neutral; }, _lanCard);
        _scanButton->setObjectName(QStringLiteral("scanForPeers"));
        _scanButton->setFixedSize(180, 40);
        _scanButton->setOnPressed([this] { platform::startUnawaited(_scanForPeers(), QStringLiteral("Peer sweep")); });
        _lanCard->content()->addWidget(_scanButton, 0, Qt::AlignLeft);
    }
    list->addWidget(_lanCard);

    _logCard = new widgets::AdminCard(QString(), body);
    _logCard->setObjectName(QStringLiteral("logCard"));
    _logList = new QListWidget(_logCard);
    _logList->setObjectName(QStringLiteral("logList"));
    _logList->setAccessibleName(QStringLiteral("Log"));
    _logList->setFont(widgets::monoFont(ui::TextStyle::caption));
    // Tells Qt that the items share one size, which saves measuring each line of a long log.
    _logList->setUniformItemSizes(true);
    _logList->setFixedHeight(kLogHeight);
    _logList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _logEmpty = widgets::adminLabel(QStringLiteral("Nothing retained yet."), ui::TextStyle::small, QFont::Normal,
                                    _logCard, false, widgets::mutedText);
    _logEmpty->setObjectName(QStringLiteral("logEmpty"));
    _logEmpty->setFixedHeight(kLogHeight);
    _logEmpty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _logCard->content()->addWidget(_logList);
    _logCard->content()->addWidget(_logEmpty);
    list->addWidget(_logCard);

    auto* copyButton = greenButton(QStringLiteral("Copy report"), 0, body);
    copyButton->setObjectName(QStringLiteral("copyReport"));
    copyButton->setOnPressed([this] { platform::startUnawaited(copy(), QStringLiteral("Copy report")); });
    list->addWidget(copyButton);
    list->addStretch(1);
}

// Each connection names this screen as its context, so Qt drops them when the screen is destroyed
// and no lambda runs on a dead object.
void NetworkHealthScreen::_subscribe() {
    connect(&_service.events(), &corvane::services::PageEvents::connectionState, this,
            [this](services::PageConnectionState state) {
                // A repeated state causes no redraw; the level and outage handlers below redraw on
                // each signal.
                if (state == _connState) return;
                _connState = state;
                _redraw();
            });
    connect(&_service.health(), &services::ReconnectHealth::levelChanged, this, [this](int level) {
        _level = level;
        _redraw();
    });
    connect(&_service.health(), &services::ReconnectHealth::longOutageChanged, this, [this](bool longOutage) {
        _longOutage = longOutage;
        _redraw();
    });
    // Without a transport there is no signal to follow, so peers from a peerView are read once, on
    // opening.
    if (_transport) connect(_transport, &services::LanTransport::peersChanged, this, [this] { _readPeers(); });
}

// A peerView takes precedence over the transport. Only the five peer values are copied; the key
// ids, the off switch and the transport flag are added by lanSnapshot from other sources.
void NetworkHealthScreen::_takePeers() {
    if (_deps.peerView) {
        const LanSnapshot view = _deps.peerView();
        _peers = view.peers;
        _connected = view.connected;
        _untrusted = view.untrusted;
        _otherKeyFrames = view.otherKeyFrames;
        _inboundNeverAccepted = view.inboundNeverAccepted;
        return;
    }
    if (!_transport) return;
    _peers = _transport->peers();
    // Kept in a local so that both iterators below belong to the same list; two separate calls
    // could return two different lists.
    const QStringList live = _transport->connectedAddresses();
    _connected = QSet<QString>(live.begin(), live.end());
    _untrusted = _transport->untrustedAddresses();
    _otherKeyFrames = _transport->unknownKeyDrops();
    _inboundNeverAccepted = _transport->inboundNeverAccepted();
}

void NetworkHealthScreen::_readPeers() {
    // Peer changes are not taken over while the screen is not the shown route, so the fields keep
    // the values of the last read.
    if (!widgets::isRouteShown(this)) return;
    _takePeers();
    _redraw();
}

QCoro::Task<void> NetworkHealthScreen::_loadLanOption() {
    // The watch is taken before the first suspension and lives in the coroutine, so it can still
    // be asked once the screen is gone.
    const platform::LifeWatch self = _life.watch();
    // Without preferences the option keeps its initial value and lanOptionLoaded is not emitted.
    if (!_deps.prefs) co_return;
    services::DeviceStore store(*_deps.prefs);
    const auto enabled = co_await store.lanEnabled();
    if (!self.alive()) co_return;
    // Anything but a stored "on" (a read failure included) is reported as off.
    if (!(enabled.ok() && enabled.value())) {
        _lanOffOnDevice = true;
        _redraw();
    }
    emit lanOptionLoaded();
}

QCoro::Task<void> NetworkHealthScreen::_loadRefusals() {
    const platform::LifeWatch self = _life.watch();
    // Gives control back to the event loop first, so the constructor or refresh finishes before
    // the read, and refusalsLoaded cannot fire before the creator of the screen had a chance to
    // connect to it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self.alive()) co_return;
    // Without preferences the record already held is drawn again, and the signal is still emitted.
    if (_deps.prefs) {
        services::RefusalRecordStore store(*_deps.prefs);
        _refusals = store.read();
    }
    _redrawRefusals();
    emit refusalsLoaded();
}

// Replaces the held log lines before redrawing, since both the snapshot and the log list take them
// from _heldEntries. The peers are not read again here; they follow the transport's signal.
void NetworkHealthScreen::refresh() {
    _heldEntries = _service.diagnostics().entries();
    _redraw();
    _redrawLog();
    platform::startUnawaited(_loadRefusals(), QStringLiteral("Refused signals"));
}

QCoro::Task<void> NetworkHealthScreen::_scanForPeers() {
    // A press during a running sweep is ignored, and with only a peerView there is no transport to
    // activate.
    if (!_transport || _scanning) co_return;
    const platform::LifeWatch self = _life.watch();
    QPointer<services::LanTransport> transport = _transport;
    // Set before the first suspension, so a second press already finds it, and before the redraw,
    // which takes the button's label and enabled state from it.
    _scanning = true;
    _redrawLan();
    try {
        co_await transport->activate();
    } catch (...) {
        // A failed sweep still ends the scan; this screen does not show why.
    }
    // Must come before the next line, which writes to a member of the screen.
    if (!self.alive()) co_return;
    _scanning = false;
    // The flag is cleared even when the screen is not shown; only the drawing is left to the next
    // redraw.
    if (widgets::isRouteShown(this)) _redrawLan();
    emit scanFinished();
}

QCoro::Task<void> NetworkHealthScreen::copy() {
    const platform::LifeWatch self = _life.watch();
    // Looked up while the screen surely exists, then held weakly because the messenger may go away
    // during the wait below.
    ui::SnackBarMessenger* messenger = ui::SnackBarMessenger::of(this);
    QPointer<ui::SnackBarMessenger> weakMessenger(messenger);
    // Brings the capture time up to the moment of copying instead of the last redraw.
    _now = _deps.clock();
    const QString report = buildReport();
    const bool ok = _deps.clipboard->setText(report);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self.alive()) co_return;
    if (ok && widgets::isRouteShown(this) && weakMessenger) {
        ui::SnackBar bar;
        bar.text = QStringLiteral("Network health report copied");
        bar.duration = std::chrono::seconds(2);
        weakMessenger->show(bar);
    }
    // Sent for a failed copy too, with false; the snack bar appears only after a successful one.
    emit reportCopied(ok);
}

// Measures from the last episode in the list to _now: an episode at 12:00:00 and a _now of
// 12:01:30 give 90000 ms. It does not look at whether the link is down at present; the verdict
// gets the state separately. No episodes give no value, which is different from zero.
std::optional<std::chrono::milliseconds> NetworkHealthScreen::_offlineFor() const {
    const QList<QDateTime> episodes = _service.health().episodes();
    if (episodes.isEmpty()) return std::nullopt;
    return std::chrono::milliseconds(episodes.last().msecsTo(_now));
}

LanSnapshot NetworkHealthScreen::lanSnapshot() const {
    LanSnapshot lan;
    // The sources are tested again at each call, besides the flag that was fixed when the screen
    // was built.
    lan.hasTransport = _hasTransport && (_transport || _deps.peerView);
    if (_deps.keyRing) lan.keyIds = _deps.keyRing->ring().keyIds();
    lan.peers = _peers;
    lan.connected = _connected;
    lan.untrusted = _untrusted;
    lan.otherKeyFrames = _otherKeyFrames;
    lan.inboundNeverAccepted = _inboundNeverAccepted;
    lan.offOnDevice = _lanOffOnDevice;
    return lan;
}

// Combines fields kept by the signal handlers with values read from the service at this moment. It
// does not advance _now, so _redraw and copy set it first; otherwise the capture time and the
// offline time would be old.
HealthSnapshot NetworkHealthScreen::snapshot() const {
    const services::Session& session = _service.session();
    HealthSnapshot s;
    s.now = _now;
    s.state = _connState;
    s.level = _level;
    s.drops = _service.health().episodeCount();
    s.longOutage = _longOutage;
    s.outageTimerArmed = _service.health().outageTimerActive();
    s.deviceId = session.deviceId;
    s.accountId = session.serverAccountId;
    s.connectionId = session.connectionId;
    s.tenantId = session.tenantId;
    s.offered = _service.diagnostics().offered();
    s.accepted = _service.diagnostics().accepted();
    s.retainedNow = int(_service.diagnostics().entries().size());
    // These are the lines of the last refresh, while the retained number above is read live.
    s.held = _heldEntries;
    NetworkVerdictInputs in;
    in.drops = s.drops;
    in.level = _level;
    in.longOutage = _longOutage;
    in.offlineFor = _offlineFor();
    // Built from the same stored peers as the LAN card, so the verdict and the card cannot
    // disagree about them.
    in.lanAlive = lanSnapshot().pathAlive();
    in.state = _connState;
    // With no current uptime the input keeps its default.
    if (const auto uptime = _service.health().currentUptimeMs()) in.uptime = std::chrono::milliseconds(*uptime);
    s.verdict = networkVerdict(in);
    return s;
}

void NetworkHealthScreen::_redraw() {
    // Read once and first, so the verdict's offline time and the chart's buckets are measured from
    // the same moment.
    _now = _deps.clock();
    const HealthSnapshot s = snapshot();
    _verdict->setVerdict(s.verdict);
    const auto counts = bucketEpisodes(_service.health().episodes(), _now);
    // Compared before storing, so the chart is repainted only when a counter changed, though
    // _redraw runs on many signals. Episodes also move to older slots as time passes, but only a
    // redraw makes that visible.
    if (counts != _episodeCounts) {
        _episodeCounts = counts;
        _episodeChart->update();
    }
    // Counts the live entries and not _heldEntries, so between refreshes the chart can be ahead of
    // the log list.
    const auto categories = categoryCounts(_service.diagnostics().entries());
    if (categories != _categoryCounts) {
        _categoryCounts = categories;
        _categoryChart->update();
    }
    fillRows(_connectionRows, connectionRows(s));
    fillRows(_identityRows, identityRows(s));
    fillRows(_diagnosticRows, diagnosticRows(s));
    _redrawLan();
}

void NetworkHealthScreen::_redrawRefusals() {
    fillRows(_refusalRows, refusalRows(_refusals));
    // The number of lines varies, so they are removed and built anew; without this each redraw
    // would append a second set.
    ui::clearLayout(_refusalListLayout);
    const QStringList lines = refusalLines(_refusals);
    if (lines.isEmpty()) {
        auto* empty = widgets::adminLabel(QStringLiteral("None recorded. This is the healthy state."),
                                          ui::TextStyle::small, QFont::Normal, _refusalList, true, widgets::mutedText);
        empty->setObjectName(QStringLiteral("refusalsEmpty"));
        _refusalListLayout->addWidget(empty);
        return;
    }
    for (const QString& line : lines) {
        auto* label = new widgets::ThemedLabel(line, widgets::primaryText, _refusalList);
        label->setFont(widgets::monoFont(ui::TextStyle::caption));
        // The copied report leaves refusals out, so selecting the text here is the way to take
        // them along.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        _refusalListLayout->addWidget(label);
    }
}

// Rebuilds the rows and notes from a new snapshot on each call, because both their number and
// their kind depend on the peers and flags.
void NetworkHealthScreen::_redrawLan() {
    const LanSnapshot lan = lanSnapshot();
    auto* layout = _lanBody->layout();
    ui::clearLayout(layout);
    for (const HealthRow& row : lanRows(lan)) layout->addWidget(new widgets::InfoRow(row.first, row.second, _lanBody));
    const auto warning = [](const ui::AppTheme& theme) { return theme.status().warn; };
    for (const LanNote& note : lanNotes(lan)) {
        auto* label = widgets::adminLabel(note.text, note.style, QFont::Normal, _lanBody, true, warning);
        label->setObjectName(QStringLiteral("lanNote"));
        layout->addWidget(label);
    }
    if (_scanButton) {
        // Label and enabled state both follow _scanning, so a redraw for another reason during a
        // sweep does not bring the button back early.
        _scanButton->setLabel(_scanning ? QStringLiteral("Scanning…") : QStringLiteral("Scan for peers"));
        _scanButton->setEnabled(!_scanning);
    }
}

// Shows _heldEntries, which only opening and refresh replace, so the list does not shift under the
// reader when new lines arrive. Clearing it also drops the selection.
void NetworkHealthScreen::_redrawLog() {
    _logCard->titleLabel()->setText(QStringLiteral("Log (") + QString::number(_heldEntries.size()) +
                                    QStringLiteral(" lines, newest first)"));
    _logList->clear();
    for (const services::DiagnosticLogEntry& entry : _heldEntries)
        _logList->addItem(hhmmss(entry.time) + QStringLiteral("  ") + entry.text);
    // Exactly one of the two is visible: the list, or the label that says nothing is retained.
    _logList->setVisible(!_heldEntries.isEmpty());
    _logEmpty->setVisible(_heldEntries.isEmpty());
}

// Qt paints a parent before its children, so this fill lies behind the cards.
void NetworkHealthScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
