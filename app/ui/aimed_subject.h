#pragma once

// What the controls of a part answer (the page a banner, the quick replies or the
// takeover show): a key or a click acts on the subject they showed when the user aimed
// at them, never on one that replaced it meanwhile. When the subject changes with the
// focus inside the part, the focus goes to the part's rest place, a place where a key
// presses nothing, and that place says what changed; a press begun on the old subject
// (a button held down) clicks nothing once it ends.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class AimedSubject final : public QObject {
    Q_OBJECT

public:
    // `rest` finds where the focus goes when the subject changes under it.
    AimedSubject(QWidget* part, std::function<QWidget*()> rest);

    // The subject the part shows now (empty: none), and what a screen reader hears at the
    // rest place when it replaced another under the focus.
    void setSubject(const QString& subject, const QString& told);
    const QString& subject() const { return _subject; }
    // Presses of `control` (a click, Space, Enter) are noted with the subject they began on.
    void watch(QWidget* control);
    // Whether a click of `control` may act: no press of it began on another subject.
    bool mayAct(const QWidget* control) const;

    // What the rest place says after a change, while the focus stays there.
    static QString toldAt(const QWidget* place);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _tell(QWidget* place, const QString& told);

    QPointer<QWidget> _part;
    std::function<QWidget*()> _rest;
    QString _subject;
    // Per control pressed: the subject its press began on, until the press is over (its
    // release has clicked or not, or, for a key, the focus left it: the release goes elsewhere).
    struct Press {
        QString subject;
        bool byMouse = false;
    };
    QHash<const QObject*, Press> _pressedOn;
};

}  // namespace corvane::ui
