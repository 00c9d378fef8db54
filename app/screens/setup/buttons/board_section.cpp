/*
 * Shows the editor's columns as a stack of sections and turns clicks on them into edits of
 * mainSets(), the list that the editor owns. A callback built in _specFor() starts a coroutine,
 * which waits for a dialog, finds its target again, changes mainSets() and calls
 * scheduleMainPersist(). The editor's changed signal queues one refresh(), which hands each
 * section a new spec. Column and row indexes hold only until the next wait, so the coroutines
 * carry names or copied items across it. After a wait they check a watch on _life, which the
 * destructor ends, before they touch the section again.
 */
#include "screens/setup/buttons/board_section.h"

#include "models/board/button_purpose.h"
#include "models/layout/packs.h"
#include "models/layout/tag_grammar.h"
#include "models/people/status_list.h"
#include "screens/setup/buttons/reorder_columns_dialog.h"
#include "screens/setup/buttons/shared_button_editor.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/shell/setup_task.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/theme/app_theme.h"

namespace corvane::screens::setup {

namespace {
// Goes with the note moveItem() gives when the target column already has that label; 5000 ms is
// five seconds.
constexpr std::chrono::milliseconds kBoardMoveRefusedNote{5000};
// Goes with the notes saying that the button or column a dialog was opened for is gone.
constexpr std::chrono::milliseconds kBoardButtonGoneNote{5000};

// The link mark of a shared button; its hover hint names the other channels.
class LinkMark final : public QWidget {
public:
    // paintEvent() relies on this fixed size: it moves its origin to (9, 9), the middle of the 18
    // by 18 box.
    explicit LinkMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    // Draws two pill outlines in a row, tilted by 45 degrees. Measured from the middle, the first
    // spans x from -7.5 to 0.5 and the second from -0.5 to 7.5, so they overlap by one unit and
    // look linked. The corner radius 2.6 is half the height 5.2, which makes the ends round.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The accent is looked up while painting, so a repaint after a theme change uses the new
        // colour.
        painter.setPen(QPen(ui::AppThemeLookup::of(this).status().accent, 1.8));
        painter.setBrush(Qt::NoBrush);
        // The move comes before the turn so that the mark turns about the middle of the box. The
        // other way round the move itself would be turned, and the mark would be centred near
        // (12.7, 0), on the top edge.
        painter.translate(9, 9);
        painter.rotate(-45);
        painter.drawRoundedRect(QRectF(-7.5, -2.6, 8, 5.2), 2.6, 2.6);
        painter.drawRoundedRect(QRectF(-0.5, -2.6, 8, 5.2), 2.6, 2.6);
    }
};

// Lets plain callbacks, which cannot await, start a coroutine. The text in what is read as
// Latin-1, so it must not hold other characters.
void runBoardTask(QCoro::Task<void> task, const char* what) {
    startSetupTask(std::move(task), QString::fromLatin1(what));
}
}  // namespace

// Builds the frame once; refresh() later just shows, hides or fills its parts. The call to
// refresh() comes last because it uses these widgets without null checks.
BoardSection::BoardSection(SetupContext& context, BoardEditor& editor, RoomStates roomStates, QWidget* parent)
    : QWidget(parent), _context(context), _editor(editor), _roomStates(std::move(roomStates)) {
    setObjectName(QStringLiteral("setup-board"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    // The button and retry lambdas hold this QPointer, which turns null when the section is
    // destroyed, so a late call does nothing.
    QPointer<BoardSection> self(this);

    auto* spinnerBox = new QWidget;
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new widgets::SetupSpinner(28, spinnerBox));
    spinnerRow->addStretch(1);
    _loadingCard = new widgets::StatusCard(spinnerBox, this);
    _loadingCard->setObjectName(QStringLiteral("setup-board-loading"));
    _column->addWidget(_loadingCard);

    const auto theme = ui::AppThemeLookup::of(parent ? parent : this);
    _errorCard = new widgets::StatusCard(
        widgets::sectionError(
            QStringLiteral("Could not load the main buttons (shared account layout). Check your connection."),
            theme.surfaces().text,
            [self] {
                if (self) runBoardTask(self->_editor.loadMain(), "Board");
            }),
        this);
    _errorCard->setObjectName(QStringLiteral("setup-board-error"));
    _column->addWidget(_errorCard);

    // The columns get a box of their own: refresh() can append sections to its layout and they
    // still stand above the unsaved line and the buttons.
    _columnsBox = new QWidget(this);
    _columnsLayout = new QVBoxLayout(_columnsBox);
    _columnsLayout->setContentsMargins(0, 0, 0, 0);
    _columnsLayout->setSpacing(12);
    _column->addWidget(_columnsBox);

    auto* unsavedRow = new QWidget(this);
    unsavedRow->setObjectName(QStringLiteral("setup-board-unsaved"));
    auto* unsavedLine = new QHBoxLayout(unsavedRow);
    unsavedLine->setContentsMargins(0, 0, 0, 0);
    auto* unsavedText = new QLabel(QStringLiteral("Some changes are not saved yet."), unsavedRow);
    widgets::setTextColor(unsavedText, ui::sharedMarks().failure);
    unsavedLine->addWidget(unsavedText);
    QPushButton* retry = widgets::textButton(QStringLiteral("Retry"), unsavedRow);
    retry->setObjectName(QStringLiteral("setup-board-retry"));
    // Retry has nothing to collect: mainSets() already holds the edits, so scheduling the save
    // again is enough.
    connect(retry, &QPushButton::clicked, this, [self] {
        if (self) self->_editor.scheduleMainPersist();
    });
    unsavedLine->addWidget(retry);
    unsavedLine->addStretch(1);
    _unsavedLine = unsavedRow;
    _column->addWidget(unsavedRow);

    auto* controls = new QHBoxLayout;
    _addColumn = widgets::textButton(QStringLiteral("Add column"), this);
    _addColumn->setObjectName(QStringLiteral("setup-add-column"));
    connect(_addColumn, &QPushButton::clicked, this, [self] {
        if (self) runBoardTask(self->addColumn(), "Add column");
    });
    _reorder = widgets::textButton(QStringLiteral("Reorder columns"), this);
    _reorder->setObjectName(QStringLiteral("setup-reorder-columns-button"));
    connect(_reorder, &QPushButton::clicked, this, [self] {
        if (self) runBoardTask(self->reorderColumns(), "Reorder columns");
    });
    controls->addWidget(_addColumn);
    controls->addWidget(_reorder);
    controls->addStretch(1);
    _column->addLayout(controls);

    // Redrawn on a later turn: a change may come from inside a row's own handler.
    connect(&_editor, &BoardEditor::changed, this, [this] {
        // Further changes before the queued call runs end here, so they share one redraw.
        // refresh() clears the flag at its start, and a later change queues a new one.
        if (_refreshQueued) return;
        _refreshQueued = true;
        // The section is the context of the queued call, so Qt drops the call if the section is
        // destroyed first.
        QMetaObject::invokeMethod(this, &BoardSection::refresh, Qt::QueuedConnection);
    });
    refresh();
}

// Ending the token makes the watches held by waiting coroutines report a dead section, so they
// return without using its members.
BoardSection::~BoardSection() { _life.end(); }

// Copies the present state of column c into a spec and adds callbacks that keep the position c.
// The caller must pass a valid column, as the loop in refresh() does. Since c is a position and
// not an identity, a spec is good only until the columns change and refresh() builds the next one.
EditableSectionSpec BoardSection::_specFor(int c) {
    const auto theme = ui::AppThemeLookup::of(this);
    // This reference is for use within the call. The lambdas capture c instead, because the list
    // may have changed by the time they run.
    const EditSet& set = _editor.mainSets()[c];
    const bool several = _editor.mainSets().size() > 1;
    QPointer<BoardSection> self(this);
    EditableSectionSpec spec;
    spec.accent = theme.status().accent;
    spec.borderColour = theme.card().border;
    spec.gradientTop = theme.card().top;
    spec.gradientBottom = theme.card().bottom;
    spec.title = set.name + QStringLiteral(" buttons");
    spec.busy = _editor.saving();
    // No check is needed here: refresh() keeps sections only while a main layout is there, and
    // shows loading and failure on cards of their own.
    spec.state = SectionState::ready;
    spec.onRetry = [self] {
        if (self) runBoardTask(self->_editor.loadMain(), "Board");
    };
    spec.items = set.items;
    spec.emptyText = QStringLiteral("No buttons yet. Tap \"Add button\".");
    spec.onEdit = [self, c](int index) {
        if (self) runBoardTask(self->openMainDialog(c, index), "Button");
    };
    spec.onDelete = [self, c](int index) {
        if (self) runBoardTask(self->mainRemove(c, index), "Remove button");
    };
    spec.onReorder = [self, c](int from, int to) {
        if (self) self->mainReorder(c, from, to);
    };
    spec.onAdd = [self, c] {
        if (self) runBoardTask(self->openMainDialog(c, std::nullopt), "Button");
    };
    spec.showColumnActions = true;
    spec.onRenameColumn = [self, c] {
        if (self) runBoardTask(self->renameColumn(c), "Rename column");
    };
    // With a single column the delete and move callbacks stay unset, matching deleteColumn(),
    // which keeps the last column, and moveItem(), which needs a second one as a target.
    if (several)
        spec.onDeleteColumn = [self, c] {
            if (self) runBoardTask(self->deleteColumn(c), "Delete column");
        };
    if (several)
        spec.onItemMove = [self, c](int index) {
            if (self) runBoardTask(self->moveItem(c, index), "Move button");
        };
    spec.itemLeading = [self, c](int row) -> QWidget* { return self ? self->_purposeBadge(c, row) : nullptr; };
    // The footer gets the saving state as it is now, by value; a later state reaches the button
    // through the next spec.
    const bool saving = _editor.saving();
    spec.footer = [self, c, saving, accent = spec.accent]() -> QWidget* {
        QPushButton* add = widgets::textButton(QStringLiteral("Add from another channel"), nullptr);
        add->setObjectName(QStringLiteral("add-shared-") + QString::number(c));
        widgets::setTextButtonColor(add, accent);
        add->setEnabled(!saving);
        // The button is the context of its own connection, so the connection ends with the button
        // and not with the section.
        QObject::connect(add, &QPushButton::clicked, add, [self, c] {
            if (self) runBoardTask(self->_editor.sharing().addFromOtherChannel(c), "Add from another channel");
        });
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // The button was made without a parent and is handed to the row here. The row itself is
        // returned without one, so the caller has to place it.
        add->setParent(row);
        line->addWidget(add);
        line->addStretch(1);
        return row;
    };
    return spec;
}

// Makes the purpose label for row r of column c, with a link mark beside it when the button is
// shared. It is called through a spec callback, perhaps after the list has become shorter, so an
// index past the end gives no widget. The returned box has no parent and must be placed by the
// caller.
QWidget* BoardSection::_purposeBadge(int c, int r) {
    if (c >= _editor.mainSets().size() || r >= _editor.mainSets()[c].items.size()) return nullptr;
    const models::LayoutItem& item = _editor.mainSets()[c].items[r];
    const models::ButtonPurpose purpose = _editor.editPurposes().at(c, r);
    // A button with a purpose tag of its own is shown bold in ink. One without is faint, and its
    // label is the purpose that editPurposes() gives for this position.
    const bool named = item.purposeTag().has_value();
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* badge = widgets::themedLabel(models::buttonPurposeLabel(purpose), ui::TextStyle::caption,
                                       named ? widgets::TextRole::ink : widgets::TextRole::faint, box,
                                       named ? QFont::Bold : QFont::Normal);
    badge->setObjectName(QStringLiteral("purpose-badge-%1-%2").arg(c).arg(r));
    badge->setWordWrap(false);
    badge->setContentsMargins(5, 1, 5, 1);
    const QColor border = ui::AppThemeLookup::of(this).surfaces().panelBorder;
    // HexArgb keeps the alpha of the border colour, which the default form of name() leaves out.
    badge->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 4px;").arg(border.name(QColor::HexArgb)));
    line->addWidget(badge);
    // A button without an id, or with an id that sharedIds() does not hold, gets no mark. With the
    // names A and B under its id, the hint reads "Shared with A, B".
    if (const auto id = item.buttonId(); id && _editor.sharedIds().contains(*id)) {
        auto* link = new LinkMark(box);
        link->setObjectName(QStringLiteral("shared-badge-%1-%2").arg(c).arg(r));
        link->setToolTip(QStringLiteral("Shared with ") + _editor.sharedIds().value(*id).join(QStringLiteral(", ")));
        line->addWidget(link);
    }
    return box;
}

// Brings the widgets in line with the editor. One of the loading card, the error card and the
// columns box is visible at a time; loading goes first, so the error shows only when loading is
// over and there is still no layout.
void BoardSection::refresh() {
    _refreshQueued = false;
    const bool loading = _editor.mainLoading();
    const bool missing = !loading && !_editor.mainLayout();
    _loadingCard->setVisible(loading);
    _errorCard->setVisible(missing);
    const bool ready = !loading && !missing;
    _columnsBox->setVisible(ready);
    _addColumn->setVisible(ready);
    _reorder->setVisible(ready && _editor.mainSets().size() >= 2);
    _addColumn->setEnabled(!_editor.saving());
    _reorder->setEnabled(!_editor.saving());
    // While a save is running the line is hidden, so Retry is not offered on top of it.
    _unsavedLine->setVisible(ready && _editor.unsaved() && !_editor.saving());
    // Sections are reused and only the difference is made up: 3 sections for 2 columns drop the
    // last one, 1 section for 3 columns gains two. When the board is not ready the count is 0 and
    // they all go. deleteLater() lets a section whose handler is still running finish first.
    const int count = ready ? int(_editor.mainSets().size()) : 0;
    while (_sections.size() > count) _sections.takeLast()->deleteLater();
    while (_sections.size() < count) {
        auto* section = new EditableSection({}, _columnsBox);
        _columnsLayout->addWidget(section);
        _sections << section;
    }
    // Old sections need a new spec as much as new ones do, because a removal or reorder may have
    // put another column at their position.
    for (int c = 0; c < count; ++c) {
        _sections[c]->setObjectName(QStringLiteral("setup-column-") + QString::number(c));
        _sections[c]->setSpec(_specFor(c));
    }
}

// Shared by addColumn() and renameColumn(). For a rename, self is the index of the column being
// renamed; a new column passes none. The parameters are taken by value because a coroutine that
// waits on a reference could find it dangling.
QCoro::Task<std::optional<QString>> BoardSection::_promptColumnName(QString initial, bool rename,
                                                                    std::optional<int> self) {
    const platform::LifeWatch life = _life.watch();
    // This scope ends when the coroutine returns, which is before the caller goes on to
    // maybeApply(), so the dialog no longer counts as open by then.
    ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
    // Named, not a temporary of the awaited call: such temporaries are destroyed twice.
    ColumnNameDialog::Validator validate = [life, this, self](const QString& text) -> std::optional<QString> {
        // The lambda uses _editor through this, so the watch is tested first. The columns are read
        // when the text is checked, not when the dialog opened, so a reload in between is taken
        // into account.
        if (!life.alive()) return std::nullopt;
        return validateColumnName(text, _editor.mainSets(), self);
    };
    const std::optional<QString> name = co_await askColumnName(this, rename, initial, validate);
    co_return name;
}

// Suggests a name from the number of columns, so with 2 columns the prompt starts with "Column 3".
// The new column is blank and goes to the end.
QCoro::Task<void> BoardSection::addColumn() {
    const platform::LifeWatch life = _life.watch();
    const QString initial = QStringLiteral("Column ") + QString::number(_editor.mainSets().size() + 1);
    const std::optional<QString> name = co_await _promptColumnName(initial, false, std::nullopt);
    // The section may have been destroyed during the wait. The watch lives in the coroutine's own
    // frame, so it can still be asked, and it must be asked before a member is used.
    if (!life.alive()) co_return;
    if (name) {
        _editor.mainSets() << EditSet::blank(*name);
        _editor.scheduleMainPersist();
    }
    // Reached without a name as well, so that a reload parked during the dialog gets its turn even
    // when nothing was added.
    _context.parking().maybeApply();
}

// An index out of range ends this before a dialog opens. Afterwards nothing is saved when no name
// came back, when the old name is not found, or when the new name equals the old one.
QCoro::Task<void> BoardSection::renameColumn(int c) {
    const platform::LifeWatch life = _life.watch();
    if (c < 0 || c >= _editor.mainSets().size()) co_return;
    const QString before = _editor.mainSets()[c].name;
    const std::optional<QString> name = co_await _promptColumnName(before, true, c);
    if (!life.alive()) co_return;
    // Found by its name: the board may have been read again under the dialog.
    const int at = name ? _editor.columnNamed(before, c) : -1;
    // An index of 0 or more is possible only when name holds a value, so *name may be read here.
    if (at >= 0 && *name != before) {
        _editor.mainSets()[at].name = *name;
        _editor.scheduleMainPersist();
    }
    _context.parking().maybeApply();
}

// Takes just the order from the dialog and applies it to the present columns. Storing the dialog's
// copies instead would undo edits to the buttons that arrived while it showed.
QCoro::Task<void> BoardSection::reorderColumns() {
    const platform::LifeWatch life = _life.watch();
    std::optional<QList<EditSet>> order;
    {
        // The inner block closes the dialog scope before maybeApply() below; order is declared
        // outside because it is needed after the block.
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        order = co_await askColumnOrder(this, _editor.mainSets());
    }
    if (!life.alive()) co_return;
    // The columns as they stand now, in the order chosen; nothing when they are no
    // longer the ones the dialog showed (the board was read again under it).
    if (order) {
        // Each match is taken out of this copy, so two columns of the same name are not matched to
        // one. If C, A, B was chosen and the board still holds A, B, C, ordered becomes C, A, B
        // and now ends up empty.
        QList<EditSet> now = _editor.mainSets();
        QList<EditSet> ordered;
        for (const EditSet& shown : std::as_const(*order)) {
            const int at = [&] {
                for (int i = 0; i < now.size(); ++i)
                    if (now[i].name == shown.name) return i;
                return -1;
            }();
            if (at < 0) break;
            ordered << now.takeAt(at);
        }
        // Both tests are needed: the sizes differ when a shown column is gone, and now keeps an
        // entry when a column has been added. In either case the board stays as it is.
        if (ordered.size() == order->size() && now.isEmpty()) {
            _editor.mainSets() = ordered;
            _editor.scheduleMainPersist();
        }
    }
    _context.parking().maybeApply();
}

// Deletes an empty column at once and asks first when it holds buttons. The last column is kept,
// which is tested here and again in the loop, because the number of columns may have changed
// during the dialog.
QCoro::Task<void> BoardSection::deleteColumn(int c) {
    const platform::LifeWatch life = _life.watch();
    if (_editor.mainSets().size() <= 1 || c < 0 || c >= _editor.mainSets().size()) co_return;
    // This is a copy, since the entry it comes from may be replaced or removed during the wait.
    const EditSet column = _editor.mainSets()[c];
    if (!column.items.isEmpty()) {
        // The number picks the ending: 1 gives "Its 1 button will be deleted", 3 gives "Its 3
        // buttons will be deleted".
        const qsizetype n = column.items.size();
        std::optional<bool> answer;
        {
            ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
            const QString title = QStringLiteral("Delete \"") + column.name + QStringLiteral("\"?");
            const QString message = QStringLiteral("Its ") + QString::number(n) + QStringLiteral(" button") +
                                    (n == 1 ? QString() : QStringLiteral("s")) +
                                    QStringLiteral(
                                        " will be deleted with it. This applies to all devices on "
                                        "this account.");
            const QString confirm = QStringLiteral("Delete");
            answer = co_await askConfirm(this, title, message, confirm);
        }
        if (!life.alive()) co_return;
        // A dialog that ends without an answer counts as a refusal.
        if (!answer.value_or(false)) {
            _context.parking().maybeApply();
            co_return;
        }
    }
    // The column may have moved while the dialog showed: find it by its name and buttons.
    QList<EditSet>& sets = _editor.mainSets();
    // Only the name and the number of buttons are compared. A column confirmed with 3 buttons that
    // now has 4 does not match and is kept. The loop stops after the first removal, which has
    // shifted the later indexes.
    for (int i = 0; i < sets.size(); ++i)
        if (sets[i].name == column.name && sets[i].items.size() == column.items.size() && sets.size() > 1) {
            sets.removeAt(i);
            _editor.scheduleMainPersist();
            break;
        }
    _context.parking().maybeApply();
}

// Needs no watch and no new lookup, because nothing is awaited. The index to is the final place:
// moving 0 to 2 turns A, B, C into B, C, A. Equal or invalid indexes return before a save is
// scheduled.
void BoardSection::mainReorder(int c, int from, int to) {
    if (c < 0 || c >= _editor.mainSets().size()) return;
    QList<models::LayoutItem>& items = _editor.mainSets()[c].items;
    if (from < 0 || from >= items.size() || to < 0 || to >= items.size() || from == to) return;
    items.move(from, to);
    _editor.scheduleMainPersist();
}

// The item is copied before the wait, and the copy is what _located() searches for afterwards. If
// the button is gone, its note is the only effect and no save is scheduled.
QCoro::Task<void> BoardSection::mainRemove(int c, int index) {
    const platform::LifeWatch life = _life.watch();
    if (c < 0 || c >= _editor.mainSets().size() || index < 0 || index >= _editor.mainSets()[c].items.size()) co_return;
    const models::LayoutItem item = _editor.mainSets()[c].items[index];
    const bool confirmed = co_await _editor.sharing().confirmRemove(item.value());
    if (!life.alive() || !confirmed) co_return;
    if (const auto at = _located(item, c, index)) {
        _editor.mainSets()[at->first].items.removeAt(at->second);
        _editor.scheduleMainPersist();
    }
    _context.parking().maybeApply();
}

// In the returned pair, first is the column and second the row. The arguments column and index are
// the old place. A caller that gets nothing back just skips its edit, since the user has been told
// here.
std::optional<std::pair<int, int>> BoardSection::_located(const models::LayoutItem& item, int column, int index) {
    const std::optional<std::pair<int, int>> at = _editor.locate(item, column, index);
    if (!at)
        _context.note(QStringLiteral("Not changed: \"") + item.value() +
                          QStringLiteral("\" is no longer on this board. It shows the buttons as they are now."),
                      kBoardButtonGoneNote, true);
    return at;
}

// Serves both adding and editing. Without an index, or with one out of range, item stays empty and
// the answer becomes a new button at the end of the column.
QCoro::Task<void> BoardSection::openMainDialog(int c, std::optional<int> index) {
    const platform::LifeWatch life = _life.watch();
    if (c < 0 || c >= _editor.mainSets().size()) co_return;
    // The items and the name are copied because the validator and the code after the wait need
    // them as they were when the dialog opened.
    const QList<models::LayoutItem> items = _editor.mainSets()[c].items;
    const QString columnName = _editor.mainSets()[c].name;
    const bool existing = index && *index >= 0 && *index < items.size();
    const std::optional<models::LayoutItem> item =
        existing ? std::optional<models::LayoutItem>(items[*index]) : std::nullopt;
    const models::LayoutPurposes purposes = _editor.editPurposes();
    // The column's purpose comes from its position. If one column were both the room and the who
    // column, where would win, because it is tested first.
    const models::ButtonPurpose columnPurpose = c == purposes.roomColumn()  ? models::ButtonPurpose::where
                                                : c == purposes.whoColumn() ? models::ButtonPurpose::who
                                                                            : models::ButtonPurpose::what;
    LabelDialogInputs inputs;
    if (item) inputs.initialLabel = item->value();
    // For a new button the tag is empty, so the dialog starts with not full width, not hidden and
    // is a room, the last being true unless the tag contains "notaroom". Lower case makes the
    // searches ignore capitals.
    const QString lowerTag = item ? item->tag().toLower() : QString();
    inputs.fullWidth = lowerTag.contains(QStringLiteral("full-width"));
    inputs.hidden = lowerTag.contains(QStringLiteral("hidden"));
    inputs.offerFullWidth = true;
    inputs.offerHidden = true;
    // Calling an empty std::function throws, so an unset source is replaced by an empty list.
    inputs.statusLists =
        models::allStatusLists(_roomStates ? _roomStates() : QList<models::RoomStateButton>{}, _context.statusLists());
    inputs.statusListId = item ? models::statusListIdOf(*item) : QString();
    inputs.isRoom = !lowerTag.contains(QStringLiteral("notaroom"));
    const std::optional<int> self_index = existing ? index : std::nullopt;
    // The validator owns its copies of the items and the index, so unlike the one for column names
    // it needs no watch.
    inputs.validate = [items, self_index](const QString& label) {
        return duplicateLabelError(label, items, self_index);
    };
    inputs.soundId = item ? item->extendedSound() : 0;
    inputs.soundNames = models::soundNames(_context.soundPack());
    inputs.meaning = ButtonMeaning::none;
    inputs.meaningOverride = item ? item->pickupOverride() : std::nullopt;
    inputs.showPurpose = true;
    inputs.columnPurpose = columnPurpose;
    inputs.purpose = item ? item->purposeTag() : std::nullopt;
    if (item)
        if (const auto id = item->buttonId()) inputs.sharedWith = _editor.sharedIds().value(*id);
    if (const ReplyIntentFactory make = _context.replyIntents())
        inputs.classify = [make](QString text) { return classifyPickup(make, std::move(text)); };
    std::optional<LabelDialogResult> result;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        result = co_await askLabel(this, inputs);
    }
    if (!life.alive()) co_return;
    // The board may have been read again under the dialog: the answer goes to the
    // button it was opened for (or the column, for a new one), wherever it stands now.
    const std::optional<std::pair<int, int>> at =
        result && item ? _located(*item, c, *index) : std::optional<std::pair<int, int>>();
    // A new button needs its column, found by name; an edited one uses the column from its pair. A
    // target of -1 stands for a cancelled dialog or a lost target. _located() has already reported
    // a lost button, so only a lost column gets a note below.
    const int target = result && !item ? _editor.columnNamed(columnName, c) : at ? at->first : -1;
    if (result && !item && target < 0)
        _context.note(QStringLiteral("Not added: the column \"") + columnName +
                          QStringLiteral("\" is no longer on this board. It shows the buttons as they are now."),
                      kBoardButtonGoneNote, true);
    if (!result || target < 0) {
        _context.parking().maybeApply();
        co_return;
    }
    // The purpose set in the dialog counts; without one it is that of the column the dialog was
    // opened in.
    const models::ButtonPurpose effective = result->purpose.value_or(columnPurpose);
    // Lays the dialog's answers over a start item, passing on the item each call returns. The
    // override is a separate argument because an edit may have to keep the old one. The room
    // answer is stored the other way round, as "not a room".
    auto build = [&](models::LayoutItem start, std::optional<bool> meaning) {
        return models::StatusListItem::withStatusList(start.withPurpose(result->purpose)
                                                          .withFullWidth(result->fullWidth)
                                                          .withNotARoom(!result->isRoom)
                                                          .withHidden(result->hidden)
                                                          .withExtendedSound(result->soundId)
                                                          .withPickupOverride(meaning),
                                                      result->statusListId);
    };
    QList<models::LayoutItem>& column = _editor.mainSets()[target].items;
    if (!item) {
        // The size is read before the append, so in a column of 3 buttons the new one gets sort
        // order 3.
        column << build(models::LayoutItem(result->label, column.size()), result->meaningOverride);
        _editor.scheduleMainPersist();
    } else {
        // Confirming the dialog without a change schedules no save. The override is compared only
        // when the button counts as what, because for where and who the stored one is kept anyway.
        const bool unchanged =
            result->label == item->value() && result->fullWidth == inputs.fullWidth &&
            result->hidden == inputs.hidden && result->isRoom == inputs.isRoom &&
            result->statusListId == inputs.statusListId && result->soundId == inputs.soundId &&
            result->purpose == inputs.purpose && !result->unshare &&
            (effective != models::ButtonPurpose::what || result->meaningOverride == item->pickupOverride());
        if (!unchanged) {
            // Starts from the button as it stands now, not from the copy made before the dialog.
            models::LayoutItem start = column[at->second];
            // The old id is the key under which sharedIds() lists the other channels, so a new id
            // takes the button out of that link.
            if (result->unshare) start = start.withButtonId(models::newButtonId());
            // The label is changed by making a new item; sort order, sound and tag are carried
            // over by hand, and anything else to be kept has to be passed here too.
            start = models::LayoutItem(result->label, start.sortOrder(), start.sound(), start.tag());
            const std::optional<bool> meaning =
                effective == models::ButtonPurpose::what ? result->meaningOverride : item->pickupOverride();
            column[at->second] = build(start, meaning);
            _editor.scheduleMainPersist();
        }
    }
    _context.parking().maybeApply();
}

// Moves a button to the end of another column chosen in a dialog. It returns early with fewer than
// two columns, since there would be nothing to choose from.
QCoro::Task<void> BoardSection::moveItem(int c, int index) {
    const platform::LifeWatch life = _life.watch();
    if (c < 0 || c >= _editor.mainSets().size() || _editor.mainSets().size() < 2 || index < 0 ||
        index >= _editor.mainSets()[c].items.size())
        co_return;
    const models::LayoutItem moving = _editor.mainSets()[c].items[index];
    // The dialog's list leaves out column c, so its indexes differ from the board's and positions
    // maps them back. With c = 1 and three columns it offers columns 0 and 2; choosing entry 1
    // means positions[1], which is column 2.
    QList<EditSet> candidates;
    QList<int> positions;
    for (int i = 0; i < _editor.mainSets().size(); ++i)
        if (i != c) {
            candidates << _editor.mainSets()[i];
            positions << i;
        }
    std::optional<int> chosen;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        chosen = co_await askMoveTarget(this, candidates);
    }
    if (!life.alive()) co_return;
    QList<EditSet>& sets = _editor.mainSets();
    // The board may have been read again under the dialog: the button and the
    // column picked are found where they stand now.
    const std::optional<std::pair<int, int>> at =
        chosen && *chosen >= 0 && *chosen < positions.size() ? _located(moving, c, index) : std::nullopt;
    const int to = at ? _editor.columnNamed(candidates[*chosen].name, positions[*chosen]) : -1;
    // By now the button may already stand in the chosen column, after a reload for example; then
    // there is nothing to move.
    if (at && to >= 0 && to != at->first) {
        EditSet& target = sets[to];
        // Copied before removeAt() below, which destroys the entry in the list.
        const models::LayoutItem item = sets[at->first].items[at->second];
        // The label is checked before anything is removed, so a refused move leaves both columns
        // as they were.
        if (duplicateLabelError(item.value(), target.items)) {
            _context.note(QStringLiteral("Can't move \"") + item.value() + QStringLiteral("\" to \"") + target.name +
                              QStringLiteral("\". That column already has a button with the same name. Rename one "
                                             "of them first."),
                          kBoardMoveRefusedNote, true);
        } else {
            sets[at->first].items.removeAt(at->second);
            target.items << item;
            _editor.scheduleMainPersist();
        }
    }
    _context.parking().maybeApply();
}

}  // namespace corvane::screens::setup
