#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace corvane::platform {
class UrlOpener;
}

namespace corvane::widgets {

class CorvButton;

// Where the notice's parts go inside its strip, for a strip width and whether
// the window is wide; a pure function so the arithmetic is tested apart.
struct UpdateNoticeGeometry {
    QRect box;     // the rounded strip (the 10 below it are free space)
    QRect text;    // the message
    QRect button;  // the face of "How to update"
    QRect close;   // the dismiss button
    int height = 0;
};

// One row from this window width on; narrower, the button goes below the text.
inline constexpr int kUpdateNoticeWideFrom = 600;

// `textHeightFor` gives the message's height at a width.
UpdateNoticeGeometry updateNoticeGeometry(int width, bool wide, const std::function<int(int)>& textHeightFor);

// A dismissible strip telling that a newer version of the application exists;
// "How to update" opens the update page of the current theme pack. It follows
// the update notifier through `setLatest`, takes no space while there is
// nothing to tell, and a dismissal holds for that version only.
class UpdateNotice final : public QWidget {
    Q_OBJECT

public:
    UpdateNotice(QString currentVersion, platform::UrlOpener& opener, QWidget* parent = nullptr);

    // The latest version the update notifier reports; none without a notice.
    void setLatest(std::optional<QString> latest);
    const std::optional<QString>& latest() const { return _latest; }
    const std::optional<QString>& dismissed() const { return _dismissed; }

    void dismiss();

    QString messageText() const;
    bool isWide() const;
    CorvButton* openButton() const { return _button; }
    QToolButton* closeButton() const { return _close; }
    QLabel* messageLabel() const { return _text; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _visible(const std::optional<QString>& latest) const;
    // Opens the update page; a failure shows a note when a messenger is at hand.
    void _open();
    void _refresh();
    void _place();
    UpdateNoticeGeometry _geometryFor(int width) const;

    QString _currentVersion;
    platform::UrlOpener& _opener;
    std::optional<QString> _latest;
    std::optional<QString> _dismissed;
    QLabel* _text;
    CorvButton* _button;
    QToolButton* _close;
    QPointer<QWidget> _watchedWindow;
    bool _wide = true;
    bool _hiddenBySelf = false;
};

}  // namespace corvane::widgets
