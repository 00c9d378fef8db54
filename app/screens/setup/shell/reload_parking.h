#pragma once

// Reloads of shared configuration that must not land at a bad moment: never
// under an open setup dialog, never over unsaved edits. A reload asked for then
// is parked, and `maybeApply` starts it once nothing blocks it.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace corvane::screens::setup {

class ReloadParking final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A parked reload: `blocked` says whether its save loop runs or waits or its
    // first load is still under way; `run` starts the reload.
    int add(std::function<bool()> blocked, std::function<void()> run);
    void park(int id);
    bool isParked(int id) const;
    // Nothing while a dialog is open; otherwise starts every parked reload that
    // nothing blocks, clearing its mark first.
    void maybeApply();

    bool dialogOpen() const { return _dialogs > 0; }

    // Marks a setup dialog as open for its lifetime. When it ends, the dialog is
    // marked closed (also when the dialog failed) and, for the dialogs that ask
    // for it, parked reloads are applied.
    class DialogScope {
    public:
        DialogScope() = default;
        DialogScope(ReloadParking* parking, bool applyAfter);
        DialogScope(DialogScope&& other) noexcept;
        DialogScope& operator=(DialogScope&& other) noexcept;
        DialogScope(const DialogScope&) = delete;
        DialogScope& operator=(const DialogScope&) = delete;
        ~DialogScope();
        // Ends the scope now.
        void close();

    private:
        QPointer<ReloadParking> _parking;
        bool _applyAfter = true;
    };
    DialogScope openDialog(bool applyAfter = true) { return DialogScope(this, applyAfter); }

signals:
    void dialogOpenChanged(bool open);

private:
    struct Entry {
        std::function<bool()> blocked;
        std::function<void()> run;
        bool parked = false;
    };
    void _dialogClosed(bool applyAfter);

    QList<Entry> _entries;
    int _dialogs = 0;
};

}  // namespace corvane::screens::setup
