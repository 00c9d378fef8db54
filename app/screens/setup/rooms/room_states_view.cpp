/*
 * Draws the section by building one complete spec in render() and handing it to the card; the
 * chips, choosers and row pickers are made new by callbacks in that spec instead of being updated
 * in place. The id of the edited list picks the lower half: empty means the room states
 * themselves, with the two choosers under them, and a set id means a status list, with chips for
 * rows and people. Taps go to the section or to the actions object. Nothing here calls render()
 * after a tap, so the redraw has to be triggered from outside.
 */
#include "screens/setup/rooms/room_states_view.h"

#include "models/board/button_purpose.h"
#include "models/rooms/room_state_defaults.h"
#include "models/rooms/room_state_layout.h"
#include "screens/setup/rooms/room_state_choices.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/row_bindings.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/shell/setup_texts.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// Side of the square swatch, in logical pixels.
constexpr int kSwatch = 22;

// The state's tone: a rounded square of the palette's colour.
class ToneSwatch final : public QWidget {
public:
    // The colour is set once and has no setter, so another tone means another swatch. The parent
    // may be null, as in render(), which leaves placing and owning the swatch to the receiver.
    ToneSwatch(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) {
        setFixedSize(kSwatch, kSwatch);
        setObjectName(QStringLiteral("room-state-swatch"));
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Only the rounded path is filled, so the background shows through at the four corners.
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, _color);
    }

private:
    QColor _color;
};

// Scales with the box apart from the pen width, the knob and the 2 pixel inset of the floor line.
// In a 20 by 20 box at the origin the door spans x 5 to 15 and y 2.4 to 18, the floor line runs
// from x 2 to 18 at y 18, and the knob sits at (12.5, 10.2).
void paintRoomIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    // A door in its frame.
    painter.setPen(QPen(color, 1.8));
    // Without this the door would be filled with whatever brush the painter arrived with; the
    // brush is set again below for the solid knob.
    painter.setBrush(Qt::NoBrush);
    const QRectF door = box.adjusted(box.width() * 0.25, box.height() * 0.12, -box.width() * 0.25, -box.height() * 0.1);
    painter.drawRect(door);
    painter.drawLine(QPointF(box.left() + 2, door.bottom()), QPointF(box.right() - 2, door.bottom()));
    painter.setBrush(color);
    painter.drawEllipse(QPointF(door.right() - door.width() * 0.25, door.center().y()), 1.3, 1.3);
}

QLabel* smallHeading(const QString& text, QWidget* parent) {
    return widgets::themedLabel(text, ui::TextStyle::meta, widgets::TextRole::ink, parent, QFont::Bold);
}

QLabel* smallLine(const QString& text, QWidget* parent) {
    QLabel* label = widgets::themedLabel(text, ui::TextStyle::small, widgets::TextRole::muted, parent);
    // These notes are full sentences; unwrapped, one would set the minimum width of the whole
    // section.
    label->setWordWrap(true);
    return label;
}

// A chooser whose entries may be drawn in the warning colour.
QComboBox* choiceBox(const QList<ChoiceEntry>& entries, const std::optional<QString>& current, const QColor& warn,
                     QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const auto& entry : entries) {
        // An entry without a value is stored as an invalid QVariant, which valueAt() reads back as
        // nullopt, so "nothing chosen" survives the trip through the box.
        box->addItem(entry.label, entry.value ? QVariant(*entry.value) : QVariant());
        if (entry.warning) box->setItemData(box->count() - 1, warn, Qt::ForegroundRole);
    }
    // Optionals compare presence as well as content, so a current value of nullopt selects the
    // entry that has no value. If no entry matches, the box stays on its first one, which Qt
    // selects when items are added to an empty box.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].value == current) box->setCurrentIndex(i);
    const int chosen = box->currentIndex();
    // The foreground role above colours a line in the popup only; the closed box takes its text
    // colour from its own palette, so a chosen warning entry needs this too. The range test covers
    // an empty list, where the index is -1.
    if (chosen >= 0 && chosen < entries.size() && entries.at(chosen).warning) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::ButtonText, warn);
        palette.setColor(QPalette::Text, warn);
        box->setPalette(palette);
    }
    return box;
}

// The counterpart of the storing in choiceBox(). An index outside the box also gives an invalid
// QVariant and so nullopt.
std::optional<QString> valueAt(const QComboBox* box, int index) {
    const QVariant data = box->itemData(index);
    if (!data.isValid() || data.isNull()) return std::nullopt;
    return data.toString();
}

}  // namespace

// The host is the QObject parent, so the view is destroyed with the tab; the context, states and
// actions are held by reference and must stay alive as long as the view is used. The card gets its
// contents only at the first render().
RoomStatesView::RoomStatesView(SetupContext& context, RoomStatesSection& states, StatusListActions& actions,
                               QWidget& host)
    : QObject(&host), _context(context), _states(states), _actions(actions), _host(host) {
    _section = new EditableSection({});
    _section->setObjectName(QStringLiteral("setup-room-states"));
}

QString RoomStatesView::_footerNote() const {
    if (!_states.editingListId().isEmpty()) {
        const int room = _states.roomColumnIndex();
        // The index is tested first because a board without the room column gives a negative one,
        // which must not reach the subscript.
        if (room < 0 || columnRows(_states.columns()[room]).isEmpty())
            return QStringLiteral("No rows to put on this list yet. Add buttons under \"") + _states.roomColumnName() +
                   QStringLiteral(" buttons\" above first, then tick them here.");
        return {};
    }
    // The note speaks of rows given another list, so it is left out while no other list exists.
    if (!_context.statusLists().isEmpty())
        return QStringLiteral("Used by every row that has not been given another list.");
    return {};
}

// A section still loading or failed gets its title, colours, busy flag and retry, but no chips,
// editing handlers or footer: those are attached only when it is ready, so a list that was not
// read cannot be edited.
void RoomStatesView::render() {
    const auto theme = ui::AppThemeLookup::of(&_host);
    const QList<models::RoomStateButton> states = _states.editingStates();
    // The card keeps these callbacks after render() returns. The guarded pointer turns null when
    // the view is destroyed, and each callback using it tests it first.
    QPointer<RoomStatesView> self(this);
    EditableSectionSpec spec;
    spec.title = QStringLiteral("Status buttons");
    spec.icon = paintRoomIcon;
    spec.accent = theme.status().accent;
    spec.borderColour = theme.surfaces().panelBorder;
    spec.gradientTop = theme.surfaces().panelTop;
    spec.gradientBottom = theme.surfaces().panelBottom;
    // Either loop counts, because the edited list is written by the room states loop or the status
    // lists loop depending on which list it is.
    spec.busy = _states.roomStatesLoop().isRunning() || _states.statusListsLoop().isRunning();
    spec.state = _states.roomStatesSection();
    spec.errorText = kReadError;
    // No save counts are passed, so edits are measured from the start of this new read.
    spec.onRetry = [self] {
        if (self) startSetupTask(self->_states.loadRoomStates(), QStringLiteral("Room states"));
    };
    spec.emptyText = QStringLiteral("No states in this list yet. Tap \"Add button\".");
    spec.items = models::roomStatesToItems(states);
    if (_states.roomStatesSection() == SectionState::ready) {
        spec.header = [self]() -> QWidget* { return self ? self->_buildChips() : nullptr; };
        // Holds its own copies of the states and the palette, so the swatches match the items of
        // this same spec even if the section's list changes later.
        spec.itemLeading = [states, palette = theme.roomState()](int index) -> QWidget* {
            if (index < 0 || index >= states.size()) return nullptr;
            return new ToneSwatch(palette.toneAt(states[index].tone()), nullptr);
        };
        // At the limit onAdd stays unset. If the limit were 8, a list of 7 would still get the
        // handler and a list of 8 would not.
        if (states.size() < _states.editingStatesMax())
            spec.onAdd = [self] {
                if (self) startSetupTask(self->_actions.openRoomStateDialog(std::nullopt), QStringLiteral("Add state"));
            };
        // The same dialog serves both uses: an index edits that state, while nullopt above adds
        // one.
        spec.onEdit = [self](int index) {
            if (self) startSetupTask(self->_actions.openRoomStateDialog(index), QStringLiteral("Edit state"));
        };
        spec.onDelete = [self](int index) {
            if (self) startSetupTask(self->_actions.removeState(index), QStringLiteral("Remove state"));
        };
        // Runs at once, unlike adding, editing and removing, which start coroutines.
        spec.onReorder = [self](int from, int to) {
            if (self) self->_actions.reorderState(from, to);
        };
        spec.footerNote = _footerNote();
        // The edited list is looked up when the card asks for the footer. The result can be null
        // even for a status list, when neither column has rows.
        spec.footer = [self]() -> QWidget* {
            if (!self) return nullptr;
            return self->_states.editingListId().isEmpty() ? self->_buildDestination() : self->_buildRowPickers();
        };
    }
    _section->setSpec(std::move(spec));
}

// statusListChips() decides which chips there are, with their labels and whether they are enabled;
// this method only adds names and handlers by kind. The row is returned without a parent, for the
// receiver to place.
QWidget* RoomStatesView::_buildChips() {
    const auto theme = ui::AppThemeLookup::of(&_host);
    const auto pack = theme.pack();
    // Used both for the chip rules and for the list created by the tap, so the two carry the same
    // name.
    const QString patientName = models::defaultPatientListNameFor(pack);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("status-list-chips"));
    auto* flow = new ui::FlowLayout(row, 6, 6);
    flow->setContentsMargins(0, 4, 0, 4);
    QPointer<RoomStatesView> self(this);
    for (const StatusListChip& entry : statusListChips(_context.statusLists(), _states.editingListId(), patientName)) {
        auto* chip = new SetupChip(entry.label, entry.selected, row);
        chip->setEnabled(entry.enabled);
        using Kind = StatusListChip::Kind;
        switch (entry.kind) {
            case Kind::list:
                // An empty id stands for the room states, so that chip is named
                // "status-list-chip-rooms" and its tap sets the edited id back to empty.
                chip->setObjectName(QStringLiteral("status-list-chip-") +
                                    (entry.listId.isEmpty() ? QStringLiteral("rooms") : entry.listId));
                connect(chip, &QAbstractButton::clicked, this, [self, id = entry.listId] {
                    if (self) self->_states.setEditingListId(id);
                });
                if (entry.editable)
                    chip->setOnEdit([self, id = entry.listId] {
                        if (self)
                            startSetupTask(self->_actions.openStatusListDialog(id), QStringLiteral("Rename list"));
                    });
                break;
            // The new list gets a fixed id instead of a generated one. The pack is captured by
            // value, so its default states follow the theme at the time the chips were built.
            case Kind::addPeople:
                chip->setObjectName(QStringLiteral("status-list-add-people"));
                connect(chip, &QAbstractButton::clicked, this, [self, pack] {
                    if (self)
                        self->_actions.addSeededList(models::StatusList(kPeopleListId, QStringLiteral("People"),
                                                                        models::defaultPeopleStatesFor(pack)));
                });
                break;
            case Kind::addPatients:
                chip->setObjectName(QStringLiteral("status-list-add-patients"));
                connect(chip, &QAbstractButton::clicked, this, [self, pack, patientName] {
                    if (self)
                        self->_actions.addSeededList(
                            models::StatusList(kPatientsListId, patientName, models::defaultPatientStatesFor(pack)));
                });
                break;
            // Passing nullopt asks for a new list; the edit handler of a list chip passes that
            // list's id to the same dialog.
            case Kind::newList:
                chip->setObjectName(QStringLiteral("status-list-new"));
                connect(chip, &QAbstractButton::clicked, this, [self] {
                    if (self)
                        startSetupTask(self->_actions.openStatusListDialog(std::nullopt), QStringLiteral("New list"));
                });
                break;
            // The tap only opens a dialog; no list is changed here.
            case Kind::reset:
                chip->setObjectName(QStringLiteral("status-list-reset"));
                connect(chip, &QAbstractButton::clicked, this, [self] {
                    if (self) startSetupTask(self->_actions.openResetDialog(), QStringLiteral("Reset lists"));
                });
                break;
        }
        flow->addWidget(chip);
    }
    return row;
}

QWidget* RoomStatesView::_buildDestination() {
    const auto theme = ui::AppThemeLookup::of(&_host);
    const QColor warn = theme.status().warn;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("room-state-destination"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    // Titles come from the columns as edited, so the choices include changes to the board not yet
    // saved. Without a board there are none.
    QStringList titles;
    for (const auto& set : _states.columns()) titles << set.name;
    // Both choosers are locked while the room states are being saved; a running save of the status
    // lists leaves them open.
    const bool saving = _states.roomStatesLoop().isRunning();
    QPointer<RoomStatesView> self(this);

    auto* roomsRow = new QHBoxLayout;
    roomsRow->addWidget(
        widgets::themedLabel(QStringLiteral("Rooms are in"), ui::TextStyle::body, widgets::TextRole::ink, box));
    QComboBox* rooms = choiceBox(roomColumnChoices(titles, _context.roomColumn()), _context.roomColumn(), warn, box);
    rooms->setObjectName(QStringLiteral("room-column-choice"));
    rooms->setEnabled(!saving);
    // activated reports picks by the user only, even of the entry already chosen, and not changes
    // made by code. The box is the sender, so its captured pointer is valid whenever this runs.
    connect(rooms, &QComboBox::activated, this, [self, rooms](int index) {
        if (self) self->_states.setRoomColumnTitle(valueAt(rooms, index));
    });
    roomsRow->addWidget(rooms, 1);
    column->addLayout(roomsRow);

    auto* sendsRow = new QHBoxLayout;
    sendsRow->addWidget(
        widgets::themedLabel(QStringLiteral("Sends on"), ui::TextStyle::body, widgets::TextRole::ink, box));
    QComboBox* sends = choiceBox(roomStateChannelChoices(_states.channels(), _states.roomStateChannelId()),
                                 _states.roomStateChannelId(), warn, box);
    sends->setObjectName(QStringLiteral("room-state-channel-choice"));
    sends->setEnabled(!saving);
    connect(sends, &QComboBox::activated, this, [self, sends](int index) {
        if (self) self->_states.setRoomStateChannel(valueAt(sends, index));
    });
    sendsRow->addWidget(sends, 1);
    column->addLayout(sendsRow);
    // The warning applies only to a chosen channel, so it is absent while the value is nullopt.
    if (_states.roomStateChannelId())
        column->addWidget(smallLine(
            QStringLiteral("Screens that do not have this channel selected will not see room states change."), box));
    return box;
}

// A missing column and a column without rows both become an empty list, which leaves four cases:
// neither has rows, null; people only, their picker alone; rooms only, this box; both, this box
// with the people picker nested at its end.
QWidget* RoomStatesView::_buildRowPickers() {
    const QList<EditSet> columns = _states.columns();
    const int room = _states.roomColumnIndex();
    const int who = _states.whoColumnIndex();
    const QStringList roomRows = room >= 0 ? columnRows(columns[room]) : QStringList();
    const QStringList whoRows = who >= 0 ? columnRows(columns[who]) : QStringList();
    if (roomRows.isEmpty() && whoRows.isEmpty()) return nullptr;
    if (roomRows.isEmpty()) return _buildWhoPicker();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("status-list-row-picker"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(smallHeading(QStringLiteral("Rows using this list"), box));
    column->addWidget(smallLine(QStringLiteral("From the \"") + _states.roomColumnName() +
                                    QStringLiteral("\" column. Ticked rows show these words instead of the built-in "
                                                   "ones."),
                                box));
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    QPointer<RoomStatesView> self(this);
    for (const QString& row : roomRows) {
        // A row resolves to one list id, so its chip is ticked under at most one list.
        auto* chip = new SetupChip(row, listIdOfRow(columns, room, row) == _states.editingListId(), chips);
        chip->setObjectName(QStringLiteral("row-chip-") + row);
        connect(chip, &QAbstractButton::clicked, this, [self, row] {
            if (self) self->_actions.toggleRowStatusList(row);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    if (!whoRows.isEmpty())
        if (QWidget* people = _buildWhoPicker()) column->addWidget(people);
    return box;
}

// Used alone or nested in the rooms box, so it looks up the columns itself and returns null if
// there is no people column to read.
QWidget* RoomStatesView::_buildWhoPicker() {
    const QList<EditSet> columns = _states.columns();
    const int who = _states.whoColumnIndex();
    if (who < 0) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("status-list-who-picker"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(smallHeading(QStringLiteral("People using this list"), box));
    column->addWidget(smallLine(QStringLiteral("From the \"") + columns[who].name +
                                    QStringLiteral("\" column. These are the staff on the floor plan; a person not "
                                                   "ticked anywhere uses the People list."),
                                box));
    auto* chips = new QWidget(box);
    auto* flow = new ui::FlowLayout(chips, 6, 6);
    QPointer<RoomStatesView> self(this);
    for (const QString& row : columnRows(columns[who])) {
        // whoListOf() is used instead of the row's bare id so the fallback shows: a person without
        // a list of their own appears ticked while "people" is edited, provided that list exists.
        auto* chip = new SetupChip(row, _states.whoListOf(row) == _states.editingListId(), chips);
        chip->setObjectName(QStringLiteral("who-chip-") + row);
        // The column index goes along to tell the action that this row is a person, as a room row
        // could have the same text.
        connect(chip, &QAbstractButton::clicked, this, [self, row, who] {
            if (self) self->_actions.toggleRowStatusList(row, who);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

}  // namespace corvane::screens::setup
