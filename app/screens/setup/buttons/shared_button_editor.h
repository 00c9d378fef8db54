#pragma once

// The board editor's shared-button operations: the bucket of buttons other
// channels hold, taking one of them (its id minted on the source board first,
// so both stay one button) and removing a button from this channel after
// naming the channels that keep it. The board and what it shares stay with
// BoardEditor.

#include "models/layout/layout_item.h"
#include "platform/life_token.h"
#include "services/boards/shared_buttons.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane::screens::setup {

class BoardEditor;
class SetupContext;

class SharedButtonEditor final : public QObject {
    Q_OBJECT

public:
    // `dialogHost` is the widget dialogs open over.
    SharedButtonEditor(SetupContext& context, BoardEditor& editor, QWidget* dialogHost);
    ~SharedButtonEditor() override;

    QCoro::Task<std::optional<models::LayoutItem>> addShared(services::BucketButton button,
                                                             std::optional<int> into = std::nullopt);
    QCoro::Task<void> addFromOtherChannel(int column);
    QCoro::Task<bool> removeFromChannel(models::LayoutItem item);
    QCoro::Task<bool> confirmRemove(QString label, std::optional<QString> message = std::nullopt);
    QCoro::Task<QList<services::BucketButton>> loadBucket(bool skipSameLabel);

    // A taken button is being written to its source board and placed here: work
    // no save loop holds, which leaving setup waits for all the same.
    bool isWriting() const { return _writing > 0; }

signals:
    void writingChanged();

private:
    // The column a shared button goes to: `into`, else its purpose's column, else the last.
    int _sharedTarget(const services::BucketButton& button, std::optional<int> into) const;

    SetupContext& _context;
    BoardEditor& _editor;
    QPointer<QWidget> _host;
    int _writing = 0;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
