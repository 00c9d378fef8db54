#pragma once

// A floor plan from a photo: the picture is chosen and shrunk, the assistant
// drafts the rooms while "Reading your floor plan…" shows, the user reviews
// the draft; when asked to change the Where buttons, the host writes them and
// then the plan as one action, else the plan is answered. Every failure is told
// to the user and answers nothing.

#include "models/floor/plan_from_photo.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace corvane::widgets::floor {

// The longest side a photo keeps.
inline constexpr int kPhotoSide = 1500;

// The picture as PNG with its longest side at most 1500 px, decoded at that size
// (a huge image is never decoded whole); none when it cannot be read or written.
std::optional<QByteArray> shrinkPhoto(const QByteArray& bytes);

struct PhotoDraftAnswer {
    std::optional<models::PlanDraft> draft;
    std::optional<QString> error;
};

struct PhotoPlanFlowDeps {
    // The chosen picture's bytes; none when the user cancels. Throws when the chooser fails.
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> pick;
    // The assistant's reading of the PNG given the office's rooms.
    std::function<QCoro::Task<PhotoDraftAnswer>(QByteArray png, QStringList roomNames)> draft;
    // The review; the preview dialog when unset.
    std::function<QCoro::Task<std::optional<models::PhotoPlan>>(
        QWidget* context, models::PlanDraft draft, models::FloorPlan plan, QStringList roomNames, bool canChangeRooms)>
        review;
    // A red note for the user (4 s).
    std::function<void(QString text)> note;
};

// The plan, saved already when the host wrote it with the Where buttons it names (one
// action, which goes on whatever the view does meanwhile); none when nothing came of it.
QCoro::Task<std::optional<FloorPhotoPlan>> floorPlanFromPhotoFlow(QWidget* context, models::FloorPlan plan,
                                                                  FloorPhotoRoomsAndPlan roomsAndPlan,
                                                                  QStringList roomNames, PhotoPlanFlowDeps deps);

// The system's image chooser, opened without a nested event loop.
QCoro::Task<std::optional<QByteArray>> pickPhotoFile(QWidget* context);

}  // namespace corvane::widgets::floor
