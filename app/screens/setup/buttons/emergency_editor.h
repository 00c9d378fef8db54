#pragma once

// The account's emergency buttons: the items of the emergency board's first
// column, their load (checked: a failed read shows the error body and offers no
// editing) and their coalescing save loop. A board without an id offers no
// editing either, so no edit stays on screen unsaved and unsaid.

#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "platform/life_token.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvane::screens::setup {

// The first column written when the emergency board has none.
models::LayoutItemSet defaultEmergencySet();
// The sets an emergency save writes: the first set (or the default one) holding
// the buttons renumbered, then the board's other sets unchanged.
QList<models::LayoutItemSet> emergencySetsToWrite(const models::Layout& board, const QList<models::LayoutItem>& items);

class EmergencyEditor final : public QObject {
    Q_OBJECT

public:
    using Confirm = std::function<QCoro::Task<bool>(QString label)>;

    EmergencyEditor(SetupContext& context, QWidget* dialogHost, Confirm confirm, QObject* parent = nullptr);
    ~EmergencyEditor() override;

    const std::optional<models::Layout>& layout() const { return _layout; }
    QList<models::LayoutItem>& items() { return _items; }
    bool loading() const { return _loading; }
    SectionState state() const;
    SaveLoop& loop() const { return *_loop; }

    QCoro::Task<void> load(bool isRefresh = false);
    void onLayoutChanged(const QString& layoutId);

    void add(const QString& label);
    void rename(int index, const QString& label);
    QCoro::Task<void> remove(int index);
    void reorder(int from, int to);
    QCoro::Task<void> openDialog(std::optional<int> index);
    void schedule();

signals:
    void changed();

private:
    // The next pass, on a copy of what it writes.
    SaveLoop::Pass _copyPass() const;

    SetupContext& _context;
    QPointer<QWidget> _host;
    Confirm _confirm;
    std::optional<models::Layout> _layout;
    QList<models::LayoutItem> _items;
    bool _loading = true;
    SaveLoop* _loop = nullptr;
    int _reload = -1;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
