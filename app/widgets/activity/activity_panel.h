#pragma once

// The decoration and the titled panel the activity figures are laid out in.

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QRectF>
#include <QWidget>

class QVBoxLayout;

namespace corvane::widgets {

class ThemedLabel;

// The card border, a vertical gradient between the card colours, corner radius 9.
void paintActivityPanel(QPainter& painter, const QRectF& box, const ui::AppTheme& theme);

// A widget painted with the panel decoration; its layout is the caller's.
class ActivityPanelFrame : public QWidget {
    Q_OBJECT

public:
    explicit ActivityPanelFrame(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A titled card, padded 14: the title (16, bold) with an optional trailing text
// at the right (12.5, muted), the caption (12.5, muted), 10 of space and the content.
class ActivityPanel final : public ActivityPanelFrame {
    Q_OBJECT

public:
    ActivityPanel(const QString& title, const QString& caption, const QString& trailing, QWidget* content,
                  QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTrailing(const QString& trailing);
    QString title() const;
    QWidget* content() const { return _content; }

private:
    ThemedLabel* _title;
    ThemedLabel* _trailing;
    QWidget* _content;
};

}  // namespace corvane::widgets
