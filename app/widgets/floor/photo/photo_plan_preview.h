#pragma once

// The review of a plan read from a photo: how the picture's rooms meet the
// office's Where buttons, one choice per drafted room, a sketch of the
// resulting plan and what will change. It closes with the plan or nothing.

#include "models/floor/plan_from_photo.h"
#include "ui/app_dialog.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::widgets::floor {

class PlanSketch;

// The "Leave out" choice: no room name can equal it.
inline const QString kLeaveOut = QString(QChar(0)) + QStringLiteral("leave-out");

// The drop-down entries (value, text) for the drafted room at `index`.
QList<QPair<QString, QString>> photoRoomChoices(const models::PlanDraft& draft, const QStringList& roomNames,
                                                models::PhotoRooms mode, int index);
// The same with the mode's default assignments worked out once for every room.
QList<QPair<QString, QString>> photoRoomChoices(const models::PlanDraft& draft, const QStringList& office,
                                                const QList<std::optional<QString>>& defaults, models::PhotoRooms mode,
                                                int index);

class PhotoPlanPreview final : public ui::AppDialog {
    Q_OBJECT

public:
    PhotoPlanPreview(models::PlanDraft draft, models::FloorPlan plan, QStringList roomNames, bool canChangeRooms,
                     QWidget* parent = nullptr);

    models::PhotoRooms mode() const { return _mode; }
    void setMode(models::PhotoRooms mode);
    const QList<std::optional<QString>>& names() const { return _names; }
    void choose(int index, std::optional<QString> name);
    // The plan as the choices stand now.
    models::PhotoPlan result() const;
    bool usable() const;

private:
    void _rebuild();

    models::PlanDraft _draft;
    models::FloorPlan _plan;
    QStringList _roomNames;
    bool _canChange;
    models::PhotoRooms _mode = models::PhotoRooms::match;
    QList<std::optional<QString>> _names;
    QList<QPushButton*> _segments;
    QLabel* _note = nullptr;
    PlanSketch* _sketch = nullptr;
    QVBoxLayout* _rows = nullptr;
    QLabel* _notOnPlan = nullptr;
    QLabel* _buttons = nullptr;
    QLabel* _removed = nullptr;
    QPushButton* _use = nullptr;
};

// Shows the preview and answers its plan, or nothing when it is cancelled or dismissed.
QCoro::Task<std::optional<models::PhotoPlan>> askPhotoPlan(QWidget* context, models::PlanDraft draft,
                                                           models::FloorPlan plan, QStringList roomNames,
                                                           bool canChangeRooms);

}  // namespace corvane::widgets::floor
