/*
 * Turns a photo into a floor plan in one coroutine: pick a picture, shrink it, have it drafted
 * behind a progress dialog, and let the user review the draft. The host then writes rooms and plan
 * together, or the plan goes back to the caller unsaved. The flow can outlast its widget, so
 * `screen` is tested after each await before the widget is used again. An empty result covers
 * cancelling, failure and a vanished screen alike.
 */
#include "widgets/floor/photo/photo_plan_flow.h"

#include "platform/exception_text.h"
#include "ui/app_dialog.h"
#include "ui/theme/text_styles.h"
#include "widgets/floor/photo/photo_plan_preview.h"
#include "widgets/widgets_log.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>

#include <cmath>

namespace corvane::widgets::floor {

namespace {

// The progress dialog: only the flow closes it.
ui::AppDialog* readingDialog(QWidget* context) {
    auto* dialog = new ui::AppDialog(context, false);
    dialog->setObjectName(QStringLiteral("photo-plan-reading"));
    auto* row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 20, 24, 20);
    auto* spinner = new QProgressBar(dialog);
    // An empty range puts QProgressBar into its busy state, as the length of the reading is
    // unknown.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(22, 22);
    row->addWidget(spinner);
    row->addSpacing(16);
    auto* text = new QLabel(QStringLiteral("Reading your floor plan…"), dialog);
    ui::setTextStyle(text, ui::TextStyle::subtitle, QFont::Normal);
    row->addWidget(text);
    return dialog;
}

}  // namespace

// Accepts what QImageReader can read and returns a PNG whose longer side is at most kPhotoSide. A
// picture that cannot be sized, decoded or encoded gives nullopt and a log line.
std::optional<QByteArray> shrinkPhoto(const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        qCWarning(lcPhoto).noquote() << "[PhotoPlan] shrink failed (" + reader.errorString() + ")";
        return std::nullopt;
    }
    const int longest = std::max(size.width(), size.height());
    // Small pictures are never enlarged. With a limit of 1000, a 4000 x 3000 photo would get 0.25
    // and become 1000 x 750. The minimum of 1 below keeps a very long, thin picture from ending up
    // with a side of zero.
    const double scale = longest <= kPhotoSide ? 1.0 : double(kPhotoSide) / longest;
    // Halves away from zero: 1125.0 stays, 1124.5 becomes 1125.
    const QSize target(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    // Has to come before read(), which applies the scaling while it loads the picture.
    reader.setScaledSize(target);
    QImage frame = reader.read();
    if (frame.isNull()) {
        qCWarning(lcPhoto).noquote() << "[PhotoPlan] shrink failed (" + reader.errorString() + ")";
        return std::nullopt;
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(frame) || png.isEmpty()) {
        qCWarning(lcPhoto).noquote() << "[PhotoPlan] shrink failed (" + writer.errorString() + ")";
        return std::nullopt;
    }
    return png;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<std::optional<FloorPhotoPlan>> floorPlanFromPhotoFlow(QWidget* context, models::FloorPlan plan,
                                                                  FloorPhotoRoomsAndPlan roomsAndPlan,
                                                                  QStringList roomNames, PhotoPlanFlowDeps deps) {
    // Becomes null when the widget is destroyed; the raw `context` would dangle after a
    // suspension.
    QPointer<QWidget> screen(context);
    // Capturing `deps` by reference holds across the awaits because it is a by-value parameter,
    // kept in the coroutine's frame.
    const auto note = [&deps](const QString& text) {
        if (deps.note) deps.note(text);
    };
    std::optional<QByteArray> picked;
    try {
        if (deps.pick) picked = co_await deps.pick(context);
    } catch (...) {
        qCWarning(lcPhoto).noquote() << "[PhotoPlan] pick failed (" +
                                            platform::exceptionText(std::current_exception()) + ")";
        if (screen) note(QStringLiteral("The picture could not be opened."));
        co_return std::nullopt;
    }
    // A cancelled pick, or no pick function at all, ends the flow without a note; only a pick that
    // throws is reported.
    if (!picked || !screen) co_return std::nullopt;
    const std::optional<QByteArray> png = shrinkPhoto(*picked);
    if (!png) co_return std::nullopt;

    QPointer<ui::AppDialog> reading = readingDialog(screen);
    // Returns at once instead of blocking, so the draft can be requested while the dialog is
    // showing.
    reading->open();
    PhotoDraftAnswer answer;
    try {
        if (deps.draft) {
            QCoro::Task<PhotoDraftAnswer> drafting = deps.draft(*png, roomNames);
            answer = co_await std::move(drafting);
        }
    } catch (...) {
        // The progress dialog cannot be dismissed: a failed reading must still close it.
        qCWarning(lcPhoto).noquote() << "[PhotoPlan] draft failed (" +
                                            platform::exceptionText(std::current_exception()) + ")";
        answer = PhotoDraftAnswer{};
    }
    if (!screen) co_return std::nullopt;
    // The dialog has its own guarded pointer, since it may be gone even though the screen is still
    // there.
    if (reading) {
        reading->done(QDialog::Accepted);
        reading->deleteLater();
    }
    // A missing draft function, a failed one and an answer without a draft all end here. The
    // answer's own error text is preferred to the general sentence.
    if (!answer.draft) {
        note(answer.error.value_or(QStringLiteral("That picture could not be read.")));
        co_return std::nullopt;
    }
    // Tells the review step whether the room buttons can be changed at all.
    const bool canChange = bool(roomsAndPlan);
    std::optional<models::PhotoPlan> chosen;
    if (deps.review) {
        chosen = co_await deps.review(screen, *answer.draft, plan, roomNames, canChange);
    } else {
        chosen = co_await askPhotoPlan(screen, *answer.draft, plan, roomNames, canChange);
    }
    if (!chosen || !screen) co_return std::nullopt;
    // The host writes only if the user chose a mode other than match, the plan names room buttons
    // and the host gave the function. In the remaining cases the plan goes back with `saved`
    // false, and saving is left to the caller.
    if (chosen->mode != models::PhotoRooms::match && !chosen->roomButtons().isEmpty() && roomsAndPlan) {
        FloorPhotoWrite written;
        try {
            const QStringList rooms = chosen->roomButtons();
            const models::FloorPlan drawn = chosen->plan;
            QCoro::Task<FloorPhotoWrite> writing =
                roomsAndPlan(rooms, chosen->mode == models::PhotoRooms::replace, drawn);
            written = co_await std::move(writing);
        } catch (...) {
            // An exception counts as nothing written and so leads to the same note as a change
            // that did not happen.
            written = FloorPhotoWrite{};
        }
        if (!screen) co_return std::nullopt;
        // Only roomsChanged decides here. planSaved is not consulted, so `saved` in the result
        // means that the host has dealt with the plan and the caller should not save it again.
        if (!written.roomsChanged) {
            // The plan changes only together with the Where buttons it names.
            note(QStringLiteral(
                "Your rooms could not be changed, so the plan was not either. Check the connection and try again."));
            co_return std::nullopt;
        }
        // The host saved the plan (or says why not): it is only shown.
        std::optional<FloorPhotoPlan> shown = FloorPhotoPlan{chosen->plan, true};
        co_return shown;
    }
    // Copied first: co_return of a non-local moves it out of its owner.
    std::optional<FloorPhotoPlan> result = FloorPhotoPlan{chosen->plan, false};
    co_return result;
}

// Asks for one file and returns its whole content. Cancelling gives nullopt, while a file that
// cannot be opened throws; used as the pick step, that lets floorPlanFromPhotoFlow() tell the two
// apart and show its note.
QCoro::Task<std::optional<QByteArray>> pickPhotoFile(QWidget* context) {
    QPointer<QFileDialog> dialog = new QFileDialog(context, QStringLiteral("Choose a photo of the floor plan"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    // Shared by the slot and this coroutine, so the path can be read after the await without
    // asking the dialog, which may be gone by then.
    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { *chosen = path; });
    const std::optional<int> code = co_await ui::showDialog(dialog);
    if (!code || *code != QDialog::Accepted || chosen->isEmpty()) co_return std::nullopt;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    std::optional<QByteArray> bytes = file.readAll();
    co_return bytes;
}

}  // namespace corvane::widgets::floor
