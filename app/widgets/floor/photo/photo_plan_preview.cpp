/*
 * Lets the user settle how the rooms drafted from a photo meet the office's Where buttons, and
 * answers the plan that follows. The draft, the old plan and the office's names stay fixed once
 * the dialog is built; only the mode and the chosen names change, through `setMode` and `choose`.
 * Both end in `_rebuild`, which works the plan out afresh with `result()` and sets the sketch, the
 * rows, the notes and the Use button from it. `askPhotoPlan` shows the dialog and takes the result
 * at the moment of acceptance.
 */
#include "widgets/floor/photo/photo_plan_preview.h"

#include "ui/clear_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/photo/plan_sketch.h"
#include "widgets/staff/dialog_parts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>

namespace corvane::widgets::floor {

using models::PhotoRooms;

namespace {

QString modeNote(PhotoRooms mode) {
    switch (mode) {
        case PhotoRooms::match:
            return QStringLiteral(
                "Your Where buttons stay as they are. Each room on the picture becomes one of your rooms, or is left "
                "out.");
        case PhotoRooms::add:
            return QStringLiteral(
                "Rooms on the picture that are not yours yet become new Where buttons, on every screen.");
        case PhotoRooms::replace:
            return QStringLiteral(
                "Your Where buttons become the rooms on the picture, on every screen. Rooms that match yours keep your "
                "names.");
    }
    // Reached only by a value outside the three modes, since each case returns.
    return {};
}

// Trims the names, drops empty ones and keeps the first of equal ones in their order. The
// comparison is case-sensitive: "Lab ", "Lab" and "lab" give "Lab" and "lab".
QStringList officeNames(const QStringList& roomNames) {
    QStringList out;
    for (const QString& n : roomNames) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

}  // namespace

// Takes the names as the office wrote them and cleans them itself. The other overload expects them
// cleaned already, so `_rebuild` can clean them once for all rows.
QList<QPair<QString, QString>> photoRoomChoices(const models::PlanDraft& draft, const QStringList& roomNames,
                                                PhotoRooms mode, int index) {
    return photoRoomChoices(draft, officeNames(roomNames), models::defaultAssignments(draft, roomNames, mode), mode,
                            index);
}

// Collects candidates in the order shown. With the office's "Room 1" and "Lab" and the default
// "X-ray", `add` gives Room 1, Lab, "New room: X-ray" and "Leave out". With the default "Lab",
// `replace` gives only Lab and "Leave out".
QList<QPair<QString, QString>> photoRoomChoices(const models::PlanDraft& draft, const QStringList& office,
                                                const QList<std::optional<QString>>& defaults, PhotoRooms mode,
                                                int index) {
    const std::optional<QString> def = index < defaults.size() ? defaults[index] : std::nullopt;
    QStringList candidates;
    if (mode != PhotoRooms::replace) candidates << office;
    if (mode != PhotoRooms::match && def && !office.contains(*def)) candidates << *def;
    if (mode == PhotoRooms::replace && def) candidates << *def;
    // A room without a default can still be brought in, under a name made from its own label. The
    // office's names are passed as taken, in lower case, in `replace` mode too.
    if (mode != PhotoRooms::match && !def && index < draft.rooms.size()) {
        QSet<QString> taken;
        for (const QString& n : office) taken.insert(n.toLower());
        candidates << models::uniqueRoomName(draft.rooms[index].label, taken);
    }
    QList<QPair<QString, QString>> out;
    QSet<QString> seen;
    for (const QString& c : candidates) {
        // In `replace` mode a default the office does not have is added by two of the lines above;
        // the second copy is dropped here.
        if (seen.contains(c)) continue;
        seen.insert(c);
        // The prefix is for the eye only: the value stays the bare name, which is what `choose`
        // stores. In `replace` mode the whole list is new, so nothing is marked.
        const bool fresh = !office.contains(c) && mode != PhotoRooms::replace;
        out.append({c, fresh ? QStringLiteral("New room: ") + c : c});
    }
    out.append({kLeaveOut, QStringLiteral("Leave out")});
    return out;
}

// Builds the fixed widgets once and leaves all that depends on the choices to `_rebuild`. Without
// `canChangeRooms` there are no segments and `_note` stays null, so the dialog opens in `match`
// mode with no button to leave it.
PhotoPlanPreview::PhotoPlanPreview(models::PlanDraft draft, models::FloorPlan plan, QStringList roomNames,
                                   bool canChangeRooms, QWidget* parent)
    : ui::AppDialog(parent),
      _draft(std::move(draft)),
      _plan(std::move(plan)),
      _roomNames(std::move(roomNames)),
      _canChange(canChangeRooms) {
    setObjectName(QStringLiteral("photo-plan-dialog"));
    setWindowTitle(QStringLiteral("Your floor plan"));
    setFixedWidth(640);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent);
    _names = models::defaultAssignments(_draft, _roomNames, _mode);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 20, 22, 14);
    outer->addWidget(dialogTitle(QStringLiteral("Your floor plan"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (_canChange) {
        auto* segments = new QWidget(body);
        segments->setObjectName(QStringLiteral("photo-plan-mode"));
        auto* row = new QHBoxLayout(segments);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The chosen segment is filled in the accent colour, without a check mark.
        segments->setStyleSheet(
            QStringLiteral("QPushButton { background: %3; color: %4; border: 1px solid %5; padding: 6px; }"
                           "QPushButton:checked { background: %1; color: %2; }")
                .arg(theme.status().highlight.name(), theme.surfaces().base.name(), theme.surfaces().panelTop.name(),
                     theme.surfaces().text.name(), theme.surfaces().panelBorder.name()));
        auto* group = new QButtonGroup(segments);
        // The order must follow the enum's numeric values, because `setMode` checks segment i
        // against `int(mode)`.
        for (PhotoRooms mode : {PhotoRooms::match, PhotoRooms::add, PhotoRooms::replace}) {
            auto* b = new QPushButton(models::photoRoomsLabel(mode), segments);
            b->setCheckable(true);
            b->setChecked(mode == _mode);
            group->addButton(b);
            // `clicked` comes from the user only, so the `setChecked` calls in `setMode` do not
            // call it again.
            connect(b, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
            row->addWidget(b);
            _segments << b;
        }
        column->addWidget(segments);
        _note = dialogNote(modeNote(_mode), theme, body);
        _note->setWordWrap(true);
        column->addWidget(_note);
    }
    _sketch = new PlanSketch({theme.surfaces().text, theme.surfaces().textMuted, theme.status().highlight}, body);
    column->addWidget(_sketch);
    auto* rowsBox = new QWidget(body);
    _rows = new QVBoxLayout(rowsBox);
    _rows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsBox);
    auto* replaces = dialogLabel(
        QStringLiteral("It replaces the plan you have now. Drag rooms, walls and doors into place afterwards."), theme,
        body);
    replaces->setWordWrap(true);
    column->addWidget(replaces);
    _notOnPlan = dialogLabel(QString(), theme, body);
    _buttons = dialogLabel(QString(), theme, body);
    _buttons->setObjectName(QStringLiteral("photo-plan-buttons"));
    _removed = dialogLabel(QString(), theme, body);
    _removed->setObjectName(QStringLiteral("photo-plan-removed"));
    QPalette danger = _removed->palette();
    danger.setColor(QPalette::WindowText, theme.status().danger);
    _removed->setPalette(danger);
    for (QLabel* l : {_notOnPlan, _buttons, _removed}) {
        l->setWordWrap(true);
        column->addWidget(l);
    }
    column->addStretch(1);
    // The scroll area becomes the owner of `body`, which was made without a parent. Its layout has
    // to be set before this call.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    _use = textButton(QStringLiteral("Use this plan"), this);
    _use->setObjectName(QStringLiteral("photo-plan-use"));
    setTextButtonColor(_use, theme.status().accent);
    actions->addWidget(cancel);
    actions->addWidget(_use);
    outer->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `_rebuild` already disables the button for an unusable plan; asking again here ties
    // `accept()` to the same rule.
    connect(_use, &QPushButton::clicked, this, [this] {
        if (usable()) accept();
    });
    // The width is fixed above, so 620 is just the opening height; the scroll area takes up any
    // change.
    resize(640, 620);
    // Comes last because it writes to the sketch, the rows, the labels and the button made above.
    _rebuild();
}

// There is no early return for an unchanged mode: setting it again also puts the defaults back.
void PhotoPlanPreview::setMode(PhotoRooms mode) {
    _mode = mode;
    // Choices made by hand belong to the mode they were made in.
    _names = models::defaultAssignments(_draft, _roomNames, _mode);
    for (int i = 0; i < _segments.size(); ++i) _segments[i]->setChecked(i == int(mode));
    if (_note) _note->setText(modeNote(mode));
    _rebuild();
}

// Stores one room's choice; an index outside the list is ignored. "Leave out" and no name at all
// are both kept as an empty optional, so `kLeaveOut` never gets into `_names`.
void PhotoPlanPreview::choose(int index, std::optional<QString> name) {
    if (index < 0 || index >= _names.size()) return;
    _names[index] = name && *name != kLeaveOut ? name : std::nullopt;
    _rebuild();
}

// Worked out anew on each call from the present mode and names, so there is no stored plan to keep
// in step.
models::PhotoPlan PhotoPlanPreview::result() const {
    return models::planFromPhoto(_draft, _plan, _mode, _names, _roomNames);
}

// A plan needs at least one element that is not a hallway: two hallways alone cannot be used, a
// hallway and one room can.
bool PhotoPlanPreview::usable() const {
    // Held by name: `result()` answers a copy, which would die before the scan.
    const models::PhotoPlan plan = result();
    const auto& elements = plan.plan.elements();
    return std::any_of(elements.begin(), elements.end(), [](const auto& e) { return !e.isHall(); });
}

// Brings everything shown in line with `_mode` and `_names`. The rows are made anew each time, so
// no pointer to a row's widgets may be kept across a call.
void PhotoPlanPreview::_rebuild() {
    const models::PhotoPlan plan = result();
    _sketch->setElements(plan.plan.elements());
    ui::clearLayout(_rows);
    const QStringList office = officeNames(_roomNames);
    const auto defaults = models::defaultAssignments(_draft, _roomNames, _mode);
    for (int i = 0; i < _draft.rooms.size(); ++i) {
        // Hallways get no row, but i still counts them, so it stays the index into `_names`: in a
        // draft of a hallway and then a lab, the lab's row calls `choose(1, …)`.
        if (_draft.rooms[i].hall) continue;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel;
        label->setText(label->fontMetrics().elidedText(_draft.rooms[i].label, Qt::ElideRight, 180));
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("photo-plan-room-") + QString::number(i));
        const QString current = i < _names.size() && _names[i] ? *_names[i] : kLeaveOut;
        for (const auto& [value, text] : photoRoomChoices(_draft, office, defaults, _mode, i))
            combo->addItem(text, value);
        const int at = combo->findData(current);
        // A name set through `choose` need not be among the entries. It is added as it stands, so
        // the box shows the real choice instead of going blank.
        if (at < 0) combo->addItem(current, current);
        combo->setCurrentIndex(combo->findData(current));
        // `activated` fires for the user's pick and not for `setCurrentIndex`, so filling the rows
        // does not start another rebuild.
        connect(combo, &QComboBox::activated, this, [this, i, combo](int idx) {
            const QString value = combo->itemData(idx).toString();
            // `choose` clears the rows, this box among them, while the box is still sending its
            // signal. Queuing the call lets the signal finish first; the value is read beforehand,
            // and the call is dropped if the dialog has gone.
            QMetaObject::invokeMethod(
                this, [this, i, value] { choose(i, value); }, Qt::QueuedConnection);
        });
        line->addWidget(label, 1);
        line->addWidget(combo, 2);
        _rows->addWidget(row);
    }
    _notOnPlan->setVisible(!plan.notOnPlan.isEmpty());
    _notOnPlan->setText(QStringLiteral("Not on the plan yet: ") + plan.notOnPlan.join(QStringLiteral(", ")) +
                        QStringLiteral(". Place them with their + chips."));
    _buttons->setVisible(!plan.roomButtons().isEmpty());
    _buttons->setText(
        (_mode == PhotoRooms::replace ? QStringLiteral("Your rooms will be: ") : QStringLiteral("New rooms: ")) +
        plan.roomButtons().join(QStringLiteral(", ")) + QStringLiteral("."));
    QStringList removed;
    // Names are compared trimmed but listed as written: with the office's "Lab " and "Exam" and
    // the new button "Lab", only Exam is listed. The other modes delete nothing, so the list stays
    // empty.
    if (_mode == PhotoRooms::replace)
        for (const QString& n : _roomNames)
            if (!plan.roomButtons().contains(n.trimmed())) removed << n;
    _removed->setVisible(!removed.isEmpty());
    _removed->setText(QStringLiteral("These Where buttons will be deleted: ") + removed.join(QStringLiteral(", ")) +
                      QStringLiteral("."));
    _use->setEnabled(usable());
}

QCoro::Task<std::optional<models::PhotoPlan>> askPhotoPlan(QWidget* context, models::PlanDraft draft,
                                                           models::FloorPlan plan, QStringList roomNames,
                                                           bool canChangeRooms) {
    // The dialog belongs to `context` and can be deleted with it while the coroutine waits, so it
    // is not touched after the `co_await`.
    QPointer<PhotoPlanPreview> dialog =
        new PhotoPlanPreview(std::move(draft), std::move(plan), std::move(roomNames), canChangeRooms, context);
    // Shared between the coroutine and the handler, so the answer outlives the dialog. It is
    // filled on acceptance, while the dialog still holds its choices.
    auto answer = std::make_shared<std::optional<models::PhotoPlan>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [answer, d = dialog.data()] { *answer = d->result(); });
    const std::optional<int> code = co_await ui::showDialog(dialog);
    // Copied first: co_return of a non-local moves it out of its owner.
    std::optional<models::PhotoPlan> out;
    if (code && *code == QDialog::Accepted) out = *answer;
    co_return out;
}

}  // namespace corvane::widgets::floor
