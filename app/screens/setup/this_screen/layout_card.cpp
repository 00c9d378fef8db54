/*
 * Shows the layout presets for the selected channel, stores a pick and opens the screen for
 * arranging buttons. What the card knows about channels and the main layout comes through its
 * hooks, and a hook that is not set counts as having no value. `refresh` first brings the
 * remembered preset in line with the channel, then `_sync` puts everything on screen from it.
 * Picking a preset shows it before it is stored and takes it back if the write fails. The card may
 * be destroyed during that write, so a life watch guards what follows.
 */
#include "screens/setup/this_screen/layout_card.h"

#include "models/layout/layout_purposes.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/preset_schematic.h"
#include "services/stores/device_choice_stores.h"
#include "ui/navigator.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace corvane::screens::setup {

namespace {

constexpr int kPresetTileWidth = 96;
constexpr int kPresetTileBox = 80;
constexpr int kPresetTileInset = 5;
constexpr int kPresetAreaHeight = 130;
constexpr auto kPresetFailureNote = std::chrono::milliseconds(3000);

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> storeDeviceArrangement(platform::PreferenceStore* prefs, QString channelId,
                                         std::optional<models::ButtonArrangement> arrangement) {
    // A refused write is logged and an exception is dropped, so the caller sees a normal end in
    // both cases. The arguments are taken by value and live as long as the coroutine, but `prefs`
    // is a bare pointer and must outlive it.
    try {
        services::LayoutPresetStore store(*prefs);
        if (!store.setArrangement(channelId, arrangement).ok()) qWarning() << "Arrangement not stored";
    } catch (...) {
        // The arrangement stays on screen; the next change writes it all again.
    }
    co_return;
}

QIcon arrangeMoveIcon(const QColor& color) {
    // Drawn on 36 by 36 real pixels with a ratio of 2, so the painter still works in 18 by 18
    // units and the icon stays sharp on dense screens. The colour is fixed in the pixels once
    // drawn.
    QPixmap pixmap(QSize(18, 18) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintDeviceGlyph(p, DeviceGlyph::move, QRectF(0, 0, 18, 18), color);
    return QIcon(pixmap);
}

}  // namespace

PresetTile::PresetTile(models::LayoutPreset preset, QWidget* parent) : QWidget(parent), _preset(preset) {
    setObjectName(QStringLiteral("preset-") + models::layoutPresetName(preset));
    setFixedWidth(kPresetTileWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(presetDisplayName(preset));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _schematic = new SchematicView(this);
    // The box is painted, not a widget, so these numbers must agree with `paintEvent`. The
    // schematic is 86 by 70, and 5 above and below bring it to the box height of 80, with the name
    // underneath.
    _schematic->setFixedSize(kPresetTileWidth - 2 * kPresetTileInset, kPresetTileBox - 2 * kPresetTileInset);
    column->addSpacing(kPresetTileInset);
    column->addWidget(_schematic, 0, Qt::AlignHCenter);
    column->addSpacing(kPresetTileInset);
    _name = widgets::themedLabel(presetDisplayName(preset), ui::TextStyle::small, widgets::TextRole::ink, this);
    _name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Room for two lines of the name and 2 spare pixels; a longer name is cut off.
    _name->setMaximumHeight(QFontMetrics(_name->font()).lineSpacing() * 2 + 2);
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_name);
    column->addStretch(1);
}

void PresetTile::present(const QList<qint64>& counts, const QList<qint64>& sizes, bool chosen) {
    // Set on every call, since the counts can change while the choice does not. The font and the
    // description below are touched only when the choice changes.
    _schematic->setSchematic(presetSchematic(_preset, counts, sizes));
    if (_chosen != chosen) {
        _chosen = chosen;
        QFont f = _name->font();
        f.setBold(chosen);
        _name->setFont(f);
        setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
        update();
    }
}

void PresetTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const double border = _chosen ? 2 : 1;
    // The frame covers only the top 80 of the tile, around the schematic. The focus ring below
    // goes round the whole tile with its name, so focus and choice can be told apart.
    const QRectF box = QRectF(0, 0, width(), kPresetTileBox).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(theme.surfaces().base);
    p.setPen(QPen(_chosen ? QColor::fromRgba(kChosenYellow) : theme.surfaces().panelBorder, border));
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme.status().accent, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void PresetTile::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the tile cancels the click, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void PresetTile::keyPressEvent(QKeyEvent* event) {
    // A key that is not a press goes on to the base class, which leaves it for the parent widget
    // to handle.
    if (!_pressedByKey(event)) QWidget::keyPressEvent(event);
}

void PresetTile::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring exists only in `paintEvent`, so gaining or losing focus needs a repaint.
    update();
}

void PresetTile::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

LayoutCard::LayoutCard(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("layout-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const DeviceSection section =
        deviceSection(DeviceGlyph::dashboard, QStringLiteral("Layout"),
                      QStringLiteral("This device only. Each device can show its own arrangement."));
    outer->addWidget(section.card);
    section.body->addWidget(widgets::themedLabel(
        QStringLiteral("Hold a button to add a second name to the same column. Where accepts this only when the "
                       "account turns on More than one room in a signal, on the Rooms tab. In the Dynamic layout a "
                       "Next button appears once you have picked two, to move on to the next column."),
        ui::TextStyle::small, widgets::TextRole::muted));
    section.body->addSpacing(12);
    _selectorSlot = new QVBoxLayout;
    _selectorSlot->setContentsMargins(0, 0, 0, 0);
    section.body->addLayout(_selectorSlot);
    section.body->addSpacing(8);

    // `_sync` picks the page by index: 0 is the loading ring and 1 the strip of tiles, so the
    // order in which they are added matters. The fixed height keeps the card from jumping when the
    // pages change.
    _area = new QStackedWidget;
    _area->setFixedHeight(kPresetAreaHeight);
    auto* loading = new QWidget;
    auto* loadingRow = new QHBoxLayout(loading);
    auto* ring = new widgets::SetupSpinner(28, loading);
    ring->setObjectName(QStringLiteral("layout-loading"));
    loadingRow->addWidget(ring, 0, Qt::AlignCenter);
    _area->addWidget(loading);
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("preset-strip"));
    strip->setAccessibleName(QStringLiteral("Layouts"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* tiles = new QWidget;
    tiles->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const models::LayoutPreset preset : kPresetStrip) {
        // `_tiles` keeps the order of `kPresetStrip`, and each tile's handler captures its own
        // preset by value.
        auto* tile = new PresetTile(preset, tiles);
        connect(tile, &PresetTile::clicked, this,
                [this, preset] { startSetupTask(pickPreset(preset), QStringLiteral("Layout preset")); });
        _tiles << tile;
        row->addWidget(tile);
    }
    row->addStretch(1);
    strip->setWidget(tiles);
    _area->addWidget(strip);
    section.body->addWidget(_area);
    section.body->addSpacing(8);

    _arrange = new QPushButton(QStringLiteral("Arrange buttons"));
    _arrange->setObjectName(QStringLiteral("arrange-buttons"));
    _arrange->setIcon(arrangeMoveIcon(ui::AppThemeLookup::of(this).surfaces().text));
    _arrange->setCursor(Qt::PointingHandCursor);
    connect(_arrange, &QPushButton::clicked, this,
            [this] { startSetupTask(openArrange(), QStringLiteral("Arrange buttons")); });
    section.body->addWidget(_arrange, 0, Qt::AlignLeft);
    // The hooks come later through `setHooks`. Until then there is no channel selector and the
    // arrange button is disabled.
    _sync();
}

// A `pickPreset` still waiting for its write then stops instead of touching the card.
LayoutCard::~LayoutCard() { _life.end(); }

void LayoutCard::setHooks(LayoutCardHooks hooks) {
    _hooks = std::move(hooks);
    // The old selector was made for the old hooks, so it is dropped and `_sync` makes a new one
    // when there are channels. Deleting it later lets a signal of its own that is still running
    // finish first.
    if (_selector) {
        _selector->deleteLater();
        _selector = nullptr;
    }
    refresh();
}

void LayoutCard::refresh() {
    _loadPreset();
    _sync();
}

void LayoutCard::reloadPreset() {
    // `refresh` alone keeps the remembered preset while the channel is the same. Clearing the flag
    // forces a new read, which is needed when the stored preset has changed behind the card.
    _presetRead = false;
    refresh();
}

void LayoutCard::_loadPreset() {
    const std::optional<QString> channel = _hooks.selectedChannelId ? _hooks.selectedChannelId() : std::nullopt;
    // The flag is needed besides the channel: before the first read both channels may be empty,
    // and comparing them alone would look like a preset already read.
    if (_presetRead && channel == _presetChannelId) return;
    _presetRead = true;
    _presetChannelId = channel;
    if (!channel) {
        // No channel to read it for: the tiles show with the start preset.
        _presetLoading = false;
        return;
    }
    models::LayoutPreset preset = models::LayoutPreset::classic;
    try {
        preset = services::LayoutPresetStore(_context.prefs()).presetFor(*channel);
    } catch (...) {
        // An unreadable store shows the classic preset.
    }
    _preset = preset;
    _presetLoading = false;
}

// Without a main layout the tiles show three example columns of 4. Otherwise there is one number
// for each edit set: sets holding 6, 3 and 5 items give 6, 3, 5.
QList<qint64> LayoutCard::previewCounts() const {
    if (!_hooks.mainLayout || !_hooks.mainLayout()) return {4, 4, 4};
    QList<qint64> out;
    for (const EditSet& set : _hooks.editSets ? _hooks.editSets() : QList<EditSet>{}) out << set.items.size();
    return out;
}

// Goes through the same sets in the same order as `previewCounts`, so a position means the same
// column in both lists. It counts each set's `source` where the other counts its `items`.
QList<qint64> LayoutCard::previewSizes() const {
    if (!_hooks.mainLayout || !_hooks.mainLayout()) return {4, 4, 4};
    QList<qint64> out;
    for (const EditSet& set : _hooks.editSets ? _hooks.editSets() : QList<EditSet>{}) out << set.source.size();
    return out;
}

// Asks for the layout and channel that `openArrange` also needs, so an enabled button does not
// lead to its early return for want of them.
bool LayoutCard::arrangeEnabled() const {
    const bool loading = (_hooks.mainLoading && _hooks.mainLoading()) || _presetLoading;
    return !loading && _hooks.mainLayout && _hooks.mainLayout() && _hooks.selectedChannelId &&
           _hooks.selectedChannelId();
}

void LayoutCard::_sync() {
    const bool hasChannels = _hooks.hasChannels && _hooks.hasChannels();
    // Made the first time there are channels and then kept. If the channels go away it is only
    // hidden, so it is not built again when they return.
    if (!_selector && hasChannels) {
        if (_hooks.makeChannelSelector) {
            _selector =
                _hooks.makeChannelSelector(QStringLiteral("Channel"), QStringLiteral("Choose a layout for channel"));
        } else {
            _selector = widgets::themedLabel(QString(), ui::TextStyle::body, widgets::TextRole::ink);
            _selector->setObjectName(QStringLiteral("layout-channel"));
        }
        if (_selector) _selectorSlot->addWidget(_selector);
    }
    if (_selector) {
        _selector->setVisible(hasChannels);
        // The cast alone is not enough, because a selector made by the hook could itself be a
        // label. Only the card's own fallback label gets its text from here.
        if (auto* line = qobject_cast<QLabel*>(_selector); line && !_hooks.makeChannelSelector)
            line->setText(QStringLiteral("Channel: ") +
                          (_hooks.selectedChannelName ? _hooks.selectedChannelName() : QStringLiteral("Channel")));
    }
    const bool loading = (_hooks.mainLoading && _hooks.mainLoading()) || _presetLoading;
    _area->setCurrentIndex(loading ? 0 : 1);
    if (!loading) {
        const QList<qint64> counts = previewCounts();
        const QList<qint64> sizes = previewSizes();
        // The chosen tile follows from `_preset` alone, so changing that field and calling `_sync`
        // moves the mark.
        for (PresetTile* tile : std::as_const(_tiles)) tile->present(counts, sizes, tile->preset() == _preset);
    }
    _arrange->setEnabled(arrangeEnabled());
}

QCoro::Task<bool> LayoutCard::_writePreset(QString channelId, models::LayoutPreset preset) {
    // The hook, when set, replaces the store on this device entirely. Without it, a refused write
    // and an exception from the store both come back as false.
    if (_hooks.writePreset) {
        const bool written = co_await _hooks.writePreset(channelId, preset);
        co_return written;
    }
    bool ok = false;
    try {
        ok = services::LayoutPresetStore(_context.prefs()).setPreset(channelId, preset).ok();
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QCoro::Task<void> LayoutCard::pickPreset(models::LayoutPreset preset) {
    const std::optional<QString> channel = _hooks.selectedChannelId ? _hooks.selectedChannelId() : std::nullopt;
    // Without a channel there is nowhere to store the pick, and picking the preset already shown
    // writes nothing.
    if (!channel || preset == _preset) co_return;
    const platform::LifeWatch life = _life.watch();
    const QString channelId = *channel;
    const models::LayoutPreset previous = _preset;
    // Shown before it is stored, so the tile answers at once; `previous` is kept for taking it
    // back.
    _preset = preset;
    _sync();
    const bool ok = co_await _writePreset(channelId, preset);
    // After a success there is nothing left to do, since the card already shows the preset. The
    // life check comes before the members are used again.
    if (ok || !life.alive()) co_return;
    // Rolled back only while the same channel is still chosen: another channel shows its own preset now.
    const std::optional<QString> now = _hooks.selectedChannelId ? _hooks.selectedChannelId() : std::nullopt;
    // An empty selection also differs from `channelId`, so losing the channel leaves the card
    // alone as well.
    if (now != channelId) co_return;
    _preset = previous;
    _sync();
    _context.note(QStringLiteral("Couldn't save layout choice"), kPresetFailureNote, true);
}

QCoro::Task<void> LayoutCard::openArrange() {
    const std::optional<models::Layout> layout = _hooks.mainLayout ? _hooks.mainLayout() : std::nullopt;
    const std::optional<QString> channel = _hooks.selectedChannelId ? _hooks.selectedChannelId() : std::nullopt;
    if (!layout || !channel) co_return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator) co_return;
    QPointer<ui::Navigator> nav(navigator);
    // The channel is held for the whole visit.
    const QString channelId = *channel;
    // The sets, the purposes and the column count below all come from this one filtered list, so
    // they describe the same columns.
    const QList<models::LayoutItemSet> visible = models::visibleItemSets(layout->itemSets());
    std::optional<models::ButtonArrangement> stored;
    try {
        // If the store cannot be read, the screen opens with no stored arrangement instead of not
        // opening.
        stored = services::LayoutPresetStore(_context.prefs()).arrangementFor(channelId);
    } catch (...) {
        stored.reset();
    }
    ArrangeButtonsSpec spec;
    spec.channelName = _hooks.selectedChannelName ? _hooks.selectedChannelName() : QStringLiteral("Channel");
    spec.itemSets = visible;
    spec.purposes = models::LayoutPurposes::of(visible, _context.roomColumn(), false);
    spec.arrangement = stored;
    // Uses the preset the card shows at this moment; a later pick does not reach a screen already
    // open.
    spec.minColumns = models::presetColumnCount(_preset, int(visible.size()));
    platform::PreferenceStore* prefs = &_context.prefs();
    // Captures the store and the channel but not `this`, so a change is still written to the
    // channel the screen was opened for, even if another is selected by then or the card is gone.
    spec.onChanged = [prefs, channelId](std::optional<models::ButtonArrangement> arrangement) {
        return storeDeviceArrangement(prefs, channelId, std::move(arrangement));
    };
    // Without this right the three hooks stay unset, and the screen gets only what it needs to
    // arrange buttons on this device.
    if (_context.can(models::Capability::editBoard)) {
        spec.loadBucket = _hooks.loadBucket;
        spec.addShared = _hooks.addShared;
        spec.removeFromChannel = _hooks.removeFromChannel;
    }
    auto* screen = new ArrangeButtonsScreen(std::move(spec));
    // Sent before the screen is pushed, so a listener can connect to it before it is shown.
    emit arrangeOpened(screen);
    co_await nav->pushForResult(screen);
}

}  // namespace corvane::screens::setup
