#include "screens/main/shell/main_slot.h"

#include <QEvent>
#include <QVBoxLayout>

namespace corvane::screens {

MainSlot::MainSlot(const QString& name, QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    setObjectName(name);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    hide();
}

void MainSlot::mount(QWidget* content) {
    if (_content == content) return;
    if (_content) {
        _content->removeEventFilter(this);
        QObject::disconnect(_content, &QObject::destroyed, this, nullptr);
        delete _content.data();
    }
    _content = content;
    if (content) {
        _layout->addWidget(content);
        // Shown now unless its owner hid it: a visible slot would otherwise show
        // it only on a later turn and read as empty until then.
        if (!(content->isHidden() && content->testAttribute(Qt::WA_WState_ExplicitShowHide))) content->show();
        content->installEventFilter(this);
        // A content deleted by its owner leaves the slot empty.
        connect(content, &QObject::destroyed, this, [this] { hide(); });
    }
    _follow();
}

bool MainSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _content && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        _follow();
    return QWidget::eventFilter(watched, event);
}

void MainSlot::setAllowed(bool allowed) {
    if (_allowed == allowed) return;
    _allowed = allowed;
    _follow();
}

void MainSlot::_follow() { setVisible(_allowed && _content && !_content->isHidden()); }

}  // namespace corvane::screens
