/*
 * Builds view inputs whose pane and toolbar callbacks each append a line to the fake host's call
 * list, so a test can tap a control and compare that list with the strings it expects. paneData
 * starts from the fixture's own data and fills in the callbacks; a test may still change the
 * result before it makes the view. The finders look controls up by object name or label, and
 * tapButton clicks what they return. A pane can be rebuilt under a test, so look a control up
 * again after an action rather than keeping its pointer.
 */
#pragma once

// The floor plan view with every callback of the side panes and the toolbar
// recorded as a line of text, and helpers that find the panes' controls.

#include "floor_plan_view_fixture.h"
#include "widgets/corv_button.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corvane::testing {

inline widgets::FloorViewInputs paneData(FloorViewFixture& f, bool design) {
    widgets::FloorViewInputs in = f.data(design);
    // Held weakly, so copies of the inputs do not keep the host alive, and a callback that runs
    // after the host is gone notes nothing.
    std::weak_ptr<FakeFloorHost> weak = f.host;
    const auto note = [weak](const QString& line) {
        if (auto h = weak.lock()) h->calls << line;
    };
    // The same three buttons whatever the room; only "inUse" carries a countdown, 900 seconds or
    // fifteen minutes.
    in.stateButtonsFor = [](const QString&) {
        return QList<models::RoomStateButton>{
            models::RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
            models::RoomStateButton(
                {.id = "inUse", .label = "In use", .tone = 1, .countdown = std::chrono::seconds(900)}),
            models::RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 2})};
    };
    in.composeOptionsFor = [](const QString&) {
        return widgets::FloorComposeOptions{{"Coffee", "Exam"}, {{"Front desk", std::nullopt}, {"Dr. Bo", "Busy"}}};
    };
    // A QCoro task starts running when it is called, so the line is already in the list when the
    // call returns.
    in.onSendFromPlan = [note](QString room, QString who, QString what) -> QCoro::Task<void> {
        note("send " + room + " / " + who + " / " + what);
        co_return;
    };
    in.onSetRoomState = [note](QString name, models::RoomStateButton b) -> QCoro::Task<void> {
        note("state " + name + " " + b.id());
        co_return;
    };
    in.onSetPersonState = [note](models::Presence p, models::RoomStateButton b) -> QCoro::Task<void> {
        note("person state " + p.key() + " " + b.id());
        co_return;
    };
    in.onCheckout = [note](models::Presence p) -> QCoro::Task<void> {
        note("checkout " + p.key());
        co_return;
    };
    in.onLabel = [note](models::Presence p, QString text) -> QCoro::Task<void> {
        // The brackets make blanks at either end of the text show up in a comparison.
        note("label " + p.key() + " [" + text + "]");
        co_return;
    };
    in.onNextNumber = [note]() -> QCoro::Task<void> {
        note("next number");
        co_return;
    };
    in.onNewDay = [note]() -> QCoro::Task<void> {
        note("new day");
        co_return;
    };
    in.onQuickReply = [note](QString label) -> QCoro::Task<void> {
        note("reply " + label);
        co_return;
    };
    in.onMovePerson = [note](models::Presence p, std::optional<QString> room) -> QCoro::Task<void> {
        // Leaving every room arrives as an empty optional and is noted as "none", as in "move p1
        // none".
        note("move " + p.key() + " " + room.value_or("none"));
        co_return;
    };
    return in;
}

// The pane's live controls of that object name (rebuilt ones wait to be deleted).
template <typename T = widgets::CorvButton>
QList<T*> shown(QWidget* root, const QString& name = QString()) {
    QList<T*> out;
    // Without a name every T below root matches. Visibility is asked relative to root, so the
    // search also works while root itself is not on screen.
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisibleTo(root)) out << w;
    return out;
}

inline QStringList labelsOf(const QList<widgets::CorvButton*>& buttons) {
    QStringList out;
    for (auto* b : buttons) out << b->label();
    return out;
}

// The first match wins, and nullptr means no visible button has that label; tapButton turns that
// into a test failure.
inline widgets::CorvButton* buttonLabelled(QWidget* root, const QString& label) {
    for (auto* b : shown(root))
        if (b->label() == label) return b;
    return nullptr;
}

inline QString textOf(QWidget* root, const QString& name) {
    const auto labels = shown<QLabel>(root, name);
    // A missing label and one with no text both give an empty string, so this alone cannot prove
    // that a label exists.
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Taps the button as a user does: press and release on it.
inline void tapButton(widgets::CorvButton* button) {
    // A failed assert leaves this helper only; the calling test carries on with its next line.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(), button->size()).center());
}

}  // namespace corvane::testing
