#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace corvane::screens {

// A place in the main screen's frame that another part of the screen fills.
// It holds at most one widget and takes no space while empty or while its
// widget is hidden.
class MainSlot final : public QWidget {
    Q_OBJECT

public:
    explicit MainSlot(const QString& name, QWidget* parent = nullptr);

    // Takes ownership; a widget already mounted is deleted.
    void mount(QWidget* content);
    QWidget* content() const { return _content; }
    // Whether the frame's rules let this region show now.
    void setAllowed(bool allowed);
    bool isAllowed() const { return _allowed; }
    bool isEmpty() const { return !_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _follow();

    QBoxLayout* _layout;
    QPointer<QWidget> _content;
    bool _allowed = true;
};

}  // namespace corvane::screens
