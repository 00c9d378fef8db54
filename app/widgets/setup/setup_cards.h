#pragma once

// Pieces every setup tab uses, and the arrange screen with them: the section
// card, the tab's scope line, the shared checkbox row, a small spinner and the
// section error body.

#include "ui/theme/text_styles.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// Inner space of a section card on every side.
inline constexpr int kCardPadding = 16;
inline constexpr double kCardRadius = 9.0;

// The section card around a child: 16 of inner space, a 1 px border in the
// theme's border colour, corners of radius 9, and a gradient from the panel
// colour down to the row colour.
class StatusCard final : public QWidget {
    Q_OBJECT

public:
    explicit StatusCard(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child;
};

// A tab's scope line: 13 px in the muted text colour, 12 below it.
QLabel* tabScope(const QString& text, QWidget* parent = nullptr);

// Text in one of the theme's roles, re-coloured when the theme changes.
enum class TextRole { ink, muted, faint };
QLabel* themedLabel(const QString& text, ui::TextStyle style, TextRole role, QWidget* parent = nullptr,
                    QFont::Weight weight = QFont::Normal);
void setTextColor(QWidget* widget, const QColor& color);

// The shared checkbox row: the box at the leading edge, the title in ink, the
// subtitle under it at 12 px in the muted colour, no inset. An undecided box
// reports false. A click anywhere on the row toggles the box.
class SetupCheckRow final : public QWidget {
    Q_OBJECT

public:
    SetupCheckRow(std::function<void(bool)> onChanged, const QString& subtitle, const QString& title, bool value,
                  const QString& key = {}, QWidget* parent = nullptr);

    QCheckBox* box() const { return _box; }
    void setValue(bool value);
    bool value() const { return _box->isChecked(); }
    void setSubtitle(const QString& subtitle) {
        _subtitle->setText(subtitle);
        _subtitle->setVisible(!subtitle.isEmpty());
        _box->setAccessibleDescription(subtitle);
    }
    QLabel* subtitleLabel() const { return _subtitle; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* _box;
    QLabel* _subtitle;
    std::function<void(bool)> _onChanged;
};

// An arc turning while shown; 14 x 14 for busy marks, larger for loading bodies.
class SetupSpinner final : public QWidget {
    Q_OBJECT

public:
    explicit SetupSpinner(int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    bool isTicking() const { return _timer.isActive(); }
    // Turns the arc to an angle by hand (shots: the same frame on every run).
    void setAngleForFrame(int degrees);
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer _timer;
    int _size;
    int _angle = 0;
    QColor _color;
};

// A tab's section card: its title, its fixed lines in the faint colour, then the body.
QWidget* sectionCard(const QString& title, const QStringList& lines, QWidget* body, QWidget* parent = nullptr);
// A wrapping text in ink with a key, for a section's ready body.
QLabel* keyedText(const QString& key, QWidget* parent = nullptr);

// The error body of a section: the text in the dimmed colour filling the line,
// then a "Retry" text button in the accent colour.
QWidget* sectionError(const QString& text, const QColor& accent, std::function<void()> onRetry,
                      QWidget* parent = nullptr);

}  // namespace corvane::widgets
