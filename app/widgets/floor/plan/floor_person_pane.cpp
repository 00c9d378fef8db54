// The person pane: who and where, a patient's label, a staff member's day, the
// status chips with a patient's countdown, the status words of staff while
// designing, where to move the person, checking out, and the day's history.

#include "widgets/floor/plan/floor_plan_view.h"

#include "models/people/staff_day.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_state_ids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace corvane::widgets {

using namespace floor;

namespace {

constexpr int kLabelMax = 8;

// The text cut to `max` characters as a reader sees them: a pair or a
// combining sequence is never split.
QString firstCharacters(const QString& text, int max) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

}  // namespace

QWidget* FloorPlanView::_labelField(const PaneKit& kit, const models::Presence& person) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* field = new QLineEdit(_s.labelText);
    field->setObjectName(QStringLiteral("floor-label-field"));
    field->setPlaceholderText(QStringLiteral("e.g. THJ"));
    QFont font = field->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    field->setFont(font);
    QLabel* counter = kit.text(QString(), 11, 400, kit.colors.faintText);
    counter->setObjectName(QStringLiteral("floor-label-counter"));
    counter->setAlignment(Qt::AlignRight);
    const auto count = [counter](const QString& text) {
        counter->setText(QString::number(characterCount(text)) + QStringLiteral("/") + QString::number(kLabelMax));
    };
    count(_s.labelText);
    connect(field, &QLineEdit::textEdited, field, [this, field, count](const QString& typed) {
        const QString kept = firstCharacters(typed, kLabelMax);
        if (kept != typed) {
            const int cursor = field->cursorPosition();
            field->setText(kept);
            field->setCursorPosition(std::min(cursor, int(kept.size())));
        }
        _s.labelText = kept;
        count(kept);
    });
    const models::Presence who = person;
    connect(field, &QLineEdit::returnPressed, field, [this, who] {
        if (_data.onLabel) launchFloorAction(_data.onLabel(who, _s.labelText.trimmed()));
    });
    column->addWidget(field);
    column->addWidget(counter);
    return box;
}

QWidget* FloorPlanView::_panePerson(const PaneKit& kit, const models::Presence& p) {
    const models::Timestamp now = _now();
    const QString noun = _noun();
    const QString where = personWhere(p, _data.plan);
    if (p.isPatient() && _s.labelFor != p.key()) {
        _s.labelFor = p.key();
        _s.labelText = firstCharacters(p.name(), kLabelMax);
    }
    QList<QWidget*> parts;
    const QString subtitle = (p.isPatient() ? noun : QStringLiteral("Staff")) + QStringLiteral(" · ") + where;
    std::function<void()> close;
    if (!design()) close = [this] { deselect(); };
    parts << kit.title(personTitle(p, noun), subtitle, close);

    if (p.isPatient()) parts << kit.section(QStringLiteral("LABEL"), _labelField(kit, p));

    if (p.isStaff() && _data.staffDays && _data.onStaffDay && _data.onStaffAway) {
        const models::StaffDays days = *_data.staffDays;
        const QString name = p.name();
        const auto caption = [days, name](models::Timestamp at) {
            return models::staffDayCaption(days, name, at, [](models::Timestamp t) { return clockTime(t); });
        };
        const auto colour = [days, name, kit](models::Timestamp at) {
            return days.lunchOver(name, at) ? kit.colors.emergency : kit.colors.ink;
        };
        QLabel* line = kit.text(caption(now), 14, 800, colour(now));
        line->setObjectName(QStringLiteral("staff-day-pane-caption"));
        QPointer<QLabel> live(line);
        _live.push_back([this, live, caption, colour] {
            if (!live) return;
            const models::Timestamp at = _now();
            live->setText(caption(at));
            QPalette palette = live->palette();
            palette.setColor(QPalette::WindowText, colour(at));
            live->setPalette(palette);
        });
        auto onDay = _data.onStaffDay;
        auto onAway = _data.onStaffAway;
        const StaffChipMaker maker = [kit](const QString& label, bool selected, std::function<void()> onTap) {
            return static_cast<QWidget*>(kit.chip(label, selected, std::move(onTap)));
        };
        const QList<QWidget*> chips = staffDayButtons(
            maker, this, days, name, now,
            [onDay](const QString& who, StaffDayAction action, bool announce) {
                launchFloorAction(onDay(who, action, announce));
            },
            [onAway](const QString& who, QDate lastDay, const QString& reason) {
                launchFloorAction(onAway(who, lastDay, reason));
            });
        QWidget* body = kit.column({line, kit.wrap(chips)}, 8);
        parts << kit.section(QStringLiteral("TODAY"), body);
    }

    if (p.isStaff()) {
        const QString name = p.name();
        const auto entry = _data.roomStates.constFind(name);
        QList<QWidget*> chips;
        for (const models::RoomStateButton& button : _buttonsFor(name)) {
            const bool selected = entry != _data.roomStates.constEnd() && entry->stateId() == button.id();
            auto set = _data.onSetRoomState;
            chips << kit.stateChip(button, selected, [set, name, button] {
                if (set) launchFloorAction(set(name, button));
            });
        }
        parts << kit.section(QStringLiteral("STATUS"), kit.wrap(chips));
    }

    if (p.isPatient() && !_data.patientButtons.isEmpty()) {
        QList<QWidget*> chips;
        for (const models::RoomStateButton& button : _data.patientButtons) {
            auto set = _data.onSetPersonState;
            chips << kit.stateChip(button, p.state() == button.id(), [set, p, button] {
                if (set) launchFloorAction(set(p, button));
            });
        }
        QList<QWidget*> body{kit.wrap(chips)};
        if (patientRemaining(_data, p, now)) {
            const auto countdown = [this, p]() -> std::optional<std::chrono::microseconds> {
                return patientRemaining(_data, p, _now());
            };
            const auto remaining = *countdown();
            QLabel* line = kit.text(countdownLine(p, remaining), 14, 800,
                                    isOverdue(remaining) ? kit.colors.emergency : kit.colors.ink, true);
            line->setObjectName(QStringLiteral("floor-countdown"));
            QPointer<QLabel> live(line);
            const QColor emergency = kit.colors.emergency;
            const QColor ink = kit.colors.ink;
            _live.push_back([live, countdown, p, emergency, ink] {
                const auto left = countdown();
                if (!live || !left) return;
                live->setText(countdownLine(p, *left));
                QPalette palette = live->palette();
                palette.setColor(QPalette::WindowText, isOverdue(*left) ? emergency : ink);
                live->setPalette(palette);
            });
            QLabel* note = kit.text(QStringLiteral("These words are the ") + _nounPlural() +
                                        QStringLiteral(" list in Setup, under Status buttons."),
                                    11, 400, kit.colors.faintText);
            body << line << note;
        }
        parts << kit.section(QStringLiteral("STATUS"), kit.column(body, 8));
    }

    if (p.isStaff() && design() && _data.onAssignStaffList) {
        QWidget* body = nullptr;
        if (!_s.paneLists || _s.paneLists->isEmpty()) {
            body = kit.text(QStringLiteral("Loading…"), 12, 400, kit.colors.faintText);
        } else {
            const QList<models::StatusList>& lists = *_s.paneLists;
            const bool hasPeople = std::any_of(lists.begin(), lists.end(),
                                               [](const auto& l) { return l.id() == QStringLiteral("people"); });
            const QString linked = _data.staffListOf ? _data.staffListOf(p.name()) : QString();
            QList<QWidget*> chips;
            for (const models::StatusList& list : lists) {
                if (list.id().isEmpty() && hasPeople) continue;
                auto assign = _data.onAssignStaffList;
                const QString name = p.name();
                const QString id = list.id();
                chips << kit.chip(list.name(), linked == id,
                                  [assign, name, id] { launchFloorAction(assign(name, id)); });
            }
            body = kit.wrap(chips);
        }
        parts << kit.section(QStringLiteral("STATUS WORDS"), body);
    }

    QList<QWidget*> moves;
    for (const models::FloorElement& e : _data.plan.elements()) {
        if (p.room() == e.name()) continue;
        const auto entry = _data.roomStates.constFind(e.name());
        const bool blocked = e.isRoom() && entry != _data.roomStates.constEnd() && entry->stateId() == kBlocked;
        std::function<void()> tap;
        if (blocked) {
            tap = [] {};  // offered but inert
        } else {
            auto move = _data.onMovePerson;
            const QString room = e.name();
            tap = [move, p, room] {
                if (move) launchFloorAction(move(p, room));
            };
        }
        CorvButton* chip =
            kit.chip(e.name(), false, tap, blocked ? PaneStyle::destructive : PaneStyle::secondary, kit.fullWidth());
        chip->setObjectName(QStringLiteral("floor-move-to"));
        moves << chip;
    }
    if (p.room()) {
        auto move = _data.onMovePerson;
        moves << kit.chip(
            p.isPatient() ? QStringLiteral("Back to checked in") : QStringLiteral("Off the plan"), false,
            [move, p] {
                if (move) launchFloorAction(move(p, std::nullopt));
            },
            PaneStyle::normal, kit.fullWidth());
    }
    parts << kit.section(QStringLiteral("MOVE TO"), kit.wrap(moves));

    if (p.isPatient()) {
        parts << kit.section(QStringLiteral("VISIT"),
                             kit.wrap({kit.chip(
                                 QStringLiteral("Check out"), false, [this, p] { _act(p, PersonAction::checkout); },
                                 PaneStyle::destructive)}));
    } else if (design() && _data.plan.staff().contains(p.name())) {
        parts << kit.section(QStringLiteral("PERSON"),
                             kit.wrap({kit.chip(QStringLiteral("This is a room"), false,
                                                [this, p] { _act(p, PersonAction::makeRoom); })}));
    }
    parts << _paneHistory(kit, p);
    QWidget* pane = kit.column(parts, 0);
    pane->setObjectName(QStringLiteral("floor-person-pane"));
    return pane;
}

void FloorPlanView::_act(const models::Presence& person, PersonAction kind) {
    // The pane closes before the host is called.
    deselect();
    if (kind == PersonAction::checkout) {
        if (_data.onCheckout) launchFloorAction(_data.onCheckout(person));
    } else if (_data.onSavePlan) {
        launchFloorAction(_data.onSavePlan(_data.plan.withStaff(person.name())));
    }
}

QWidget* FloorPlanView::_paneHistory(const PaneKit& kit, const models::Presence& person) {
    QList<QWidget*> rows;
    const QList<PersonLine> lines = personHistory(person, _now());
    for (int i = 0; i < lines.size(); ++i) {
        const PersonLine& line = lines[i];
        QLabel* title = kit.text(line.title, 12.5, line.live ? 600 : 400, kit.colors.ink);
        QLabel* detail = line.live ? kit.text(line.detail, 12.5, 700, kit.colors.ink, true)
                                   : kit.text(line.detail, 12, 400, kit.colors.mutedText);
        if (line.live) {
            QPointer<QLabel> live(detail);
            const int index = i;
            _live.push_back([this, live, person, index] {
                if (!live) return;
                const QList<PersonLine> now = personHistory(person, _now());
                if (index < now.size()) live->setText(now[index].detail);
            });
        }
        QWidget* row = kit.column({title, detail}, 0);
        row->setObjectName(QStringLiteral("floor-person-history-row"));
        rows << row;
    }
    return kit.section(QStringLiteral("HISTORY"), kit.column(rows, 6));
}

}  // namespace corvane::widgets
