#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace corvane::ui {
class AimedSubject;
class ThemedButton;
}  // namespace corvane::ui

namespace corvane::widgets {

// Columns of 230 at the least with 8 between them: (width + 8) / 238 whole
// columns, at least 1 and at most the number of labels; the buttons share the
// width left after the gaps.
struct QuickReplyGridGeometry {
    int columns = 1;
    double buttonWidth = 0;
    friend bool operator==(const QuickReplyGridGeometry&, const QuickReplyGridGeometry&) = default;
};
QuickReplyGridGeometry quickReplyGridGeometry(double width, int labelCount);

// The grid of quick replies that takes the board's place while an ordinary
// page may be answered: a small "Quick reply" header over one button per
// label, in order, wrapping in rows and scrolling when taller than its space.
class QuickReplyGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kGap = 8;
    static constexpr int kButtonHeight = 64;

    explicit QuickReplyGrid(QWidget* parent = nullptr);

    const QStringList& labels() const { return _labels; }
    void setLabels(const QStringList& labels);
    // The page the replies answer (its id; empty: none) and what is said when another
    // replaced it under the focus: the focus leaves the replies, so no key answers the new one.
    void setSubject(const QString& subject, const QString& told);
    ui::AimedSubject* aim() const { return _aim; }
    // A compact window draws the labels lighter (weight 400, else 600).
    void setCompactWindow(bool compact);
    bool compactWindow() const { return _compact; }

    QFont::Weight labelWeight() const;
    QuickReplyGridGeometry geometryNow() const;
    const QList<ui::ThemedButton*>& buttons() const { return _buttons; }
    QLabel* header() const { return _header; }
    QScrollArea* scrollArea() const { return _scroll; }

signals:
    // The label as given, even where the button shows it cut or cleaned.
    void replyTapped(const QString& label);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _placeButtons();

    QLabel* _header;
    QScrollArea* _scroll;
    QWidget* _content;
    QStringList _labels;
    QList<ui::ThemedButton*> _buttons;
    ui::AimedSubject* _aim;
    bool _compact = false;
};

}  // namespace corvane::widgets
