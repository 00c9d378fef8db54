#pragma once

// What the button editor dialog offers and answers, as plain functions of its
// inputs and state, so each rule can be checked without the dialog.

#include "models/board/button_purpose.h"
#include "models/layout/layout_item.h"
#include "models/people/status_list.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::screens::setup {

// The extra meaning a button that is not on a board can carry.
enum class ButtonMeaning { none, pickup, going };

// What the opener gives, fixed for the dialog's life. The defaults are the
// neutral values: an input a kind does not set keeps them.
struct LabelDialogInputs {
    std::optional<QString> initialLabel;
    bool fullWidth = false;
    bool offerFullWidth = false;
    bool offerHidden = false;
    bool hidden = false;
    QList<models::StatusList> statusLists;
    QString statusListId;
    bool isRoom = true;
    std::function<std::optional<QString>(const QString&)> validate;
    std::optional<QList<QColor>> tones;
    int tone = 0;
    bool offerAlerts = false;
    bool alerts = false;
    bool offerCountdown = false;
    std::optional<std::chrono::seconds> countdown;
    int soundId = 0;
    std::optional<QStringList> soundNames;
    ButtonMeaning meaning = ButtonMeaning::none;
    std::optional<bool> meaningOverride;
    bool showPurpose = false;
    models::ButtonPurpose columnPurpose = models::ButtonPurpose::what;
    std::optional<models::ButtonPurpose> purpose;
    QStringList sharedWith;
    std::function<QCoro::Task<std::optional<bool>>(QString)> classify;
};

struct LabelDialogResult {
    bool alerts = false;
    std::optional<std::chrono::seconds> countdown;
    bool fullWidth = false;
    bool hidden = false;
    bool isRoom = true;
    QString label;
    std::optional<bool> meaningOverride;
    std::optional<models::ButtonPurpose> purpose;
    int soundId = 0;
    QString statusListId;
    int tone = 0;
    bool unshare = false;
};

// The dialog's editable values, as they stand.
struct LabelDialogValues {
    QString label;
    bool fullWidth = false;
    bool hidden = false;
    bool isRoom = true;
    QString statusListId;
    int tone = 0;
    bool alerts = false;
    QString minutes;
    int soundId = 0;
    std::optional<models::ButtonPurpose> purpose;
    bool unshare = false;
    std::optional<bool> meaningOverride;

    // The start values: each from its input; the minutes as whole minutes of the countdown.
    static LabelDialogValues from(const LabelDialogInputs& inputs);
};

models::ButtonPurpose effectivePurpose(const LabelDialogInputs& inputs, const LabelDialogValues& values);
ButtonMeaning meaningOf(const LabelDialogInputs& inputs, const LabelDialogValues& values);
bool showsSound(const LabelDialogInputs& inputs, const LabelDialogValues& values);
bool showsIsRoom(const LabelDialogInputs& inputs, const LabelDialogValues& values);
bool hasMoreOptions(const LabelDialogInputs& inputs, const LabelDialogValues& values);
bool moreOpenAtStart(const LabelDialogInputs& inputs);
// What the words say for the meaning: a pickup request, or a reply that the sender is on the way.
bool inferMeaning(ButtonMeaning meaning, const QString& text);
// The tick of the meaning checkbox.
bool meaningShown(const LabelDialogInputs& inputs, const LabelDialogValues& values);

// The countdown field's start text: whole minutes, fractions dropped; blank without one.
QString minutesText(const std::optional<std::chrono::seconds>& countdown);
// The countdown a field gives: 1 to 720 whole minutes, else none. A field left
// as it started keeps the stored countdown, so 90 s stays 90 s (the field can
// only show whole minutes).
std::optional<std::chrono::seconds> countdownFromField(const QString& field, const QString& startField,
                                                       const std::optional<std::chrono::seconds>& stored);
// "minutes. The card counts down, …" or "minutes. Leave this blank …".
QString countdownHint(const QString& field);

// The refusal of a second button of the same label in one list; none for a
// blank label and for the item at selfIndex.
std::optional<QString> duplicateLabelError(const QString& label, const QList<models::LayoutItem>& items,
                                           std::optional<int> selfIndex = std::nullopt);

// The result for a submitted (trimmed, non-empty) label.
LabelDialogResult labelDialogResult(const LabelDialogInputs& inputs, const LabelDialogValues& values,
                                    const QString& label);

// The inputs of each kind of button.
LabelDialogInputs emergencyButtonInputs(std::optional<QString> label);
LabelDialogInputs stateInputs(std::optional<models::RoomStateButton> state, int index,
                              const QList<models::RoomStateButton>& states, QList<QColor> tones);
// The state with what its dialog sets; the fields the dialog does not show are kept.
models::RoomStateButton stateWithResult(const models::RoomStateButton& state, const LabelDialogResult& result);
LabelDialogInputs quickReplyInputs(std::optional<int> index, const QStringList& replies,
                                   std::optional<bool> goingOverride);

}  // namespace corvane::screens::setup
