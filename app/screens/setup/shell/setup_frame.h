#pragma once

// The setup screen's frame: the header with the title and "Back", the help-box
// slot, the tab bar, the member note and one scrolling list per tab. It draws
// what it is given; the screen decides which parts show.

#include "screens/setup/shell/setup_tab.h"

#include "widgets/accessible_press.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens::setup {

// One chip of the tab bar: the tab's label in bold; the chosen one on the
// selection colour with a 2 px accent border, the others with a 1 px border.
class SetupTabChip final : public QAbstractButton, public widgets::AccessiblePress {
    Q_OBJECT

public:
    SetupTabChip(SetupTab tab, bool current, QWidget* parent = nullptr);
    SetupTab tab() const { return _tab; }
    bool isCurrent() const { return _current; }
    // A screen reader opens the tab as a click does and hears which tab is shown.
    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SetupTab _tab;
    bool _current;
};

class SetupFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 16;
    static constexpr int kBackWidth = 90;

    explicit SetupFrame(QWidget* parent = nullptr);

    // Gives a tab its content, inside the tab's own scrolling list.
    void setTabContent(SetupTab tab, QWidget* content);
    // The help box goes here; the slot shows only when the parts ask for it.
    QWidget* helpSlot() const { return _helpSlot; }
    // Redraws the parts above the content and shows the tab's list; a tab
    // that becomes the shown one starts from its top.
    void apply(const SetupFrameParts& parts);

    // While closing waits for the saves: "Saving…" and no second press.
    void setSaving(bool saving);
    bool isSaving() const { return _saving; }

    SetupFrameParts parts() const { return _parts; }
    QScrollArea* listFor(SetupTab tab) const { return _lists.value(tab); }
    widgets::CorvButton* backButton() const { return _back; }
    // Where the focus starts: the shown tab's chip, else (no tab bar) the tab's list.
    QWidget* focusStart() const;

signals:
    void backPressed();
    void tabChosen(corvane::screens::setup::SetupTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuildTabBar();

    widgets::CorvButton* _back = nullptr;
    QWidget* _helpSlot = nullptr;
    QWidget* _tabBar = nullptr;
    QLabel* _memberNote = nullptr;
    QStackedWidget* _stack = nullptr;
    QHash<SetupTab, QScrollArea*> _lists;
    SetupFrameParts _parts;
    bool _applied = false;
    bool _saving = false;
};

}  // namespace corvane::screens::setup
