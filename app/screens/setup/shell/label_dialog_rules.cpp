/*
 * Turns the inputs for one kind of button into editable start values, works out from both which
 * controls apply, and turns the final values into a result. The builders at the end prepare inputs
 * for three kinds. The predicates read the values afresh on each call, so their answers follow a
 * changed purpose. The result step goes back to the inputs to tell an untouched field from an
 * edited one.
 */
#include "screens/setup/shell/label_dialog_rules.h"

#include "models/rooms/room_state.h"
#include "models/signals/pickup_intents.h"
#include "models/signals/reply_intents.h"

namespace corvane::screens::setup {

using models::ButtonPurpose;

LabelDialogValues LabelDialogValues::from(const LabelDialogInputs& inputs) {
    LabelDialogValues v;
    v.label = inputs.initialLabel.value_or(QString());
    v.fullWidth = inputs.fullWidth;
    v.hidden = inputs.hidden;
    v.isRoom = inputs.isRoom;
    v.statusListId = inputs.statusListId;
    v.tone = inputs.tone;
    v.alerts = inputs.alerts;
    v.minutes = minutesText(inputs.countdown);
    v.soundId = inputs.soundId;
    // Stays empty when the button follows its column, so the result can still tell that from an
    // explicit choice of the same purpose.
    v.purpose = inputs.purpose;
    v.meaningOverride = inputs.meaningOverride;
    return v;
}

ButtonPurpose effectivePurpose(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    return values.purpose.value_or(inputs.columnPurpose);
}

// Without a purpose picker the opener's fixed meaning counts. With one, inputs.meaning is ignored:
// what gives pickup, any other purpose none.
ButtonMeaning meaningOf(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    if (!inputs.showPurpose) return inputs.meaning;
    return effectivePurpose(inputs, values) == ButtonPurpose::what ? ButtonMeaning::pickup : ButtonMeaning::none;
}

bool showsSound(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    return inputs.showPurpose && effectivePurpose(inputs, values) == ButtonPurpose::who;
}

bool showsIsRoom(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    return inputs.showPurpose && effectivePurpose(inputs, values) == ButtonPurpose::where;
}

bool hasMoreOptions(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    return inputs.showPurpose || showsSound(inputs, values) || showsIsRoom(inputs, values) || inputs.offerFullWidth ||
           meaningOf(inputs, values) != ButtonMeaning::none || inputs.offerHidden;
}

// Starts open when a setting inside already differs from its default, so it is not hidden from the
// user. Sound and room settings count only under the purpose that shows them: a soundId of 3 under
// an inherited what purpose does not open the section by itself.
bool moreOpenAtStart(const LabelDialogInputs& inputs) {
    const LabelDialogValues start = LabelDialogValues::from(inputs);
    return inputs.purpose.has_value() || (showsSound(inputs, start) && inputs.soundId != 0) ||
           (showsIsRoom(inputs, start) && (!inputs.isRoom || !inputs.statusListId.isEmpty())) ||
           (inputs.offerFullWidth && inputs.fullWidth) || (inputs.offerHidden && inputs.hidden) ||
           inputs.meaningOverride.has_value();
}

// Anything but pickup is read as a reply, none included, so a caller for which none matters must
// test it first, as labelDialogResult does.
bool inferMeaning(ButtonMeaning meaning, const QString& text) {
    return meaning == ButtonMeaning::pickup ? models::inferRequestMeansPickup(text)
                                            : models::inferReplyMeansGoing(text);
}

bool meaningShown(const LabelDialogInputs& inputs, const LabelDialogValues& values) {
    if (values.meaningOverride) return *values.meaningOverride;
    return inferMeaning(meaningOf(inputs, values), values.label);
}

QString minutesText(const std::optional<std::chrono::seconds>& countdown) {
    if (!countdown) return {};
    return QString::number(countdown->count() / 60);
}

std::optional<std::chrono::seconds> countdownFromField(const QString& field, const QString& startField,
                                                       const std::optional<std::chrono::seconds>& stored) {
    const QString text = field.trimmed();
    // Must come before parsing: 30 s is shown as "0", which would parse to no countdown, and 90 s
    // as "1", which would come back as 60 s. Spaces around the text do not count as a change.
    if (text == startField.trimmed()) return stored;
    bool whole = false;
    qint64 minutes = text.toLongLong(&whole);
    // Blank or non-numeric text becomes 0, below the accepted range, and so clears the countdown.
    // Typing 5 passes on "300".
    if (!whole) minutes = 0;
    return models::countdownFromSeconds(QString::number(minutes * 60));
}

QString countdownHint(const QString& field) {
    return field.trimmed().isEmpty()
               ? QStringLiteral("minutes. Leave this blank for no countdown.")
               : QStringLiteral("minutes. The card counts down, then flashes red until somebody changes it.");
}

std::optional<QString> duplicateLabelError(const QString& label, const QList<models::LayoutItem>& items,
                                           std::optional<int> selfIndex) {
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (int i = 0; i < items.size(); ++i) {
        if (selfIndex && *selfIndex == i) continue;
        // The comparison is exact and case-sensitive, so "Lab" and "lab" can stand in one column.
        if (items[i].value() == trimmed)
            return QStringLiteral("This column already has a button called \"") + trimmed + QStringLiteral("\"");
    }
    return std::nullopt;
}

LabelDialogResult labelDialogResult(const LabelDialogInputs& inputs, const LabelDialogValues& values,
                                    const QString& label) {
    LabelDialogResult r;
    r.alerts = values.alerts;
    r.countdown = countdownFromField(values.minutes, minutesText(inputs.countdown), inputs.countdown);
    r.fullWidth = values.fullWidth;
    r.hidden = values.hidden;
    r.isRoom = values.isRoom;
    r.label = label;
    // An override is kept only where it contradicts the words of the submitted label. If they
    // already read as pickup and the override is true, the result carries none, and a later rename
    // is judged by its new words; an override of false is carried.
    const ButtonMeaning meaning = meaningOf(inputs, values);
    if (meaning != ButtonMeaning::none && values.meaningOverride &&
        *values.meaningOverride != inferMeaning(meaning, label))
        r.meaningOverride = values.meaningOverride;
    r.purpose = values.purpose;
    r.soundId = values.soundId;
    // A list picked before the room tick was cleared is not carried into the result.
    r.statusListId = values.isRoom ? values.statusListId : QString();
    r.tone = values.tone;
    r.unshare = values.unshare;
    return r;
}

namespace {
QList<models::LayoutItem> asItems(const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items << models::LayoutItem(labels[i], i);
    return items;
}
}  // namespace

LabelDialogInputs emergencyButtonInputs(std::optional<QString> label) {
    LabelDialogInputs inputs;
    inputs.initialLabel = std::move(label);
    return inputs;
}

LabelDialogInputs stateInputs(std::optional<models::RoomStateButton> state, int index,
                              const QList<models::RoomStateButton>& states, QList<QColor> tones) {
    LabelDialogInputs inputs;
    QStringList labels;
    for (const auto& s : states) labels << s.label();
    // At least 1, because the remainder below would otherwise divide by zero on an empty palette.
    // Must be taken before tones is moved from.
    const qsizetype toneCount = std::max<qsizetype>(1, tones.size());
    if (state) {
        inputs.initialLabel = state->label();
        inputs.tone = state->tone();
        inputs.alerts = state->alerts();
        inputs.countdown = state->countdown();
    } else {
        // A new state takes the next tone in turn: with 7 states and 5 tones, 7 % 5 gives tone 2.
        inputs.tone = int(states.size() % toneCount);
    }
    inputs.tones = std::move(tones);
    inputs.offerAlerts = true;
    inputs.offerCountdown = true;
    // The index counts only for an existing state. A new one has no entry of its own to skip, so
    // its label is compared with each state's.
    const std::optional<int> self = state ? std::optional<int>(index) : std::nullopt;
    inputs.validate = [items = asItems(labels), self](const QString& label) {
        return duplicateLabelError(label, items, self);
    };
    return inputs;
}

models::RoomStateButton stateWithResult(const models::RoomStateButton& state, const LabelDialogResult& result) {
    return state.with([&](models::RoomStateButtonData& d) {
        d.label = result.label;
        d.tone = result.tone;
        d.alerts = result.alerts;
        d.countdown = result.countdown;
    });
}

LabelDialogInputs quickReplyInputs(std::optional<int> index, const QStringList& replies,
                                   std::optional<bool> goingOverride) {
    LabelDialogInputs inputs;
    // An index outside the list leaves the label unset instead of reading past the end, and it
    // matches no entry in the duplicate check either.
    if (index && *index >= 0 && *index < replies.size()) inputs.initialLabel = replies[*index];
    inputs.meaning = ButtonMeaning::going;
    inputs.meaningOverride = goingOverride;
    inputs.validate = [items = asItems(replies), index](const QString& label) {
        return duplicateLabelError(label, items, index);
    };
    return inputs;
}

}  // namespace corvane::screens::setup
