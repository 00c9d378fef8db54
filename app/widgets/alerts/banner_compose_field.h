#pragma once

#include "widgets/alerts/banner_fit.h"

#include <QTextEdit>

class QLabel;

namespace corvane::widgets {

// The banner while no page is incoming: the field in which the next page's
// message is typed, centred, bold, as large as the banner's fit allows. Enter
// sends (the field never takes a line break); an empty field shows the hint.
class BannerComposeField final : public QTextEdit {
    Q_OBJECT

public:
    explicit BannerComposeField(QWidget* parent = nullptr);

    // The window's size class and whether the classic view shows the banner.
    void setScreen(ScreenClass screen, bool classicView);
    // The user's text scaling (1.0 by default).
    void setTextScale(double scale);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    const BannerFit& fitNow() const { return _fit; }
    QLabel* hint() const { return _hint; }

signals:
    // Enter was pressed: send the page.
    void submitted();
    // The text changed (typing, paste or setText).
    void composeChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _refit();
    void _centreVertically();

    QLabel* _hint;
    ScreenClass _screen;
    bool _classicView = true;
    double _textScale = 1.0;
    BannerFit _fit;
    bool _themed = false;
};

}  // namespace corvane::widgets
