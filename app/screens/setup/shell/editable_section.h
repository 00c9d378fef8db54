#pragma once

// The editable list kit: one card for the short lists of setup (board columns,
// state lists, emergency buttons, quick replies) with a header, a load state,
// rows with edit, move, remove and drag controls, and an add button. It holds
// no data: users pass the items and callbacks and rebuild it after each change;
// taps, drags and removals come back by index.

#include "models/layout/layout_item.h"
#include "screens/setup/shell/setup_context.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane::screens::setup {

class SetupIconButton;

struct EditableSectionSpec {
    QColor accent;
    QColor borderColour;
    QString emptyText;
    QString errorText;
    QColor gradientTop;
    QColor gradientBottom;
    // A glyph drawn before the title in the accent colour.
    std::function<void(QPainter&, const QRectF&, const QColor&)> icon;
    QList<models::LayoutItem> items;
    // Absent: the add button reads "Add button (full)" and is disabled.
    std::function<void()> onAdd;
    std::function<void(int)> onDelete;
    std::function<void(int)> onEdit;
    std::function<void(int from, int to)> onReorder;
    std::function<void()> onRetry;
    bool busy = false;
    SectionState state = SectionState::ready;
    QString title;
    // Optional parts.
    std::function<QWidget*()> header;
    QString footerNote;
    std::function<QWidget*()> footer;
    std::function<QWidget*(int)> itemLeading;
    std::function<void(int)> onItemMove;
    bool showColumnActions = false;
    std::function<void()> onRenameColumn;
    std::function<void()> onDeleteColumn;
};

// Where a dragged row lands: the number of the other rows whose centre lies
// above the drop point (so a row dragged down past k rows lands at from + k).
int reorderFinalIndex(int from, double dropY, const QList<double>& rowCentres);

// One row: the leading control, the hidden mark, the label, move, remove and
// the drag handle. A tap elsewhere on the row edits it.
class EditableRow final : public QWidget {
    Q_OBJECT

public:
    EditableRow(const models::LayoutItem& item, int index, const EditableSectionSpec& spec, QWidget* parent = nullptr);
    int index() const { return _index; }
    bool showsHiddenMark() const { return _hidden; }
    QString labelShown() const;
    SetupIconButton* handle() const { return _handle; }

signals:
    void dragStarted(int index, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int _index;
    bool _hidden;
    QString _label;
    std::function<void(int)> _onEdit;
    SetupIconButton* _handle = nullptr;
};

class EditableSection final : public QWidget {
    Q_OBJECT

public:
    explicit EditableSection(EditableSectionSpec spec, QWidget* parent = nullptr);

    // Rebuilds the card from a new spec.
    void setSpec(EditableSectionSpec spec);
    const EditableSectionSpec& spec() const { return _spec; }
    QList<EditableRow*> rows() const { return _rows; }
    bool isDragging() const { return _dragFrom >= 0; }
    // Drag steps, for the row handles and for tests.
    void beginDrag(int from);
    void dragTo(double y);
    void endDrag(double y);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    void _addHeaderLine(QVBoxLayout* column);

    EditableSectionSpec _spec;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
    QWidget* _rowsBox = nullptr;
    QList<EditableRow*> _rows;
    int _dragFrom = -1;
    double _dropLineY = -1;
};

}  // namespace corvane::screens::setup
