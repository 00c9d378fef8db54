/*
 * Answers one method on a window looked up anew for each call, and gives notImplemented for other
 * names. Each path calls the reply once, before returning.
 */
#include "window_channel_handler.h"

#include <QVariantMap>

namespace corvane::runner {

WindowChannelHandler::WindowChannelHandler(WindowLookup window) : _window(std::move(window)) {}

bool WindowChannelHandler::readOnTop(const QVariant& arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap map = arguments.toMap();
    const auto it = map.constFind(QStringLiteral("onTop"));
    if (it == map.constEnd()) return false;
    // The type is tested first because toBool() alone would also turn a number such as 1 into
    // true.
    return it->typeId() == QMetaType::Bool && it->toBool();
}

void WindowChannelHandler::invokeMethod(const QString& method, const QVariant& arguments, engine::MethodReply reply) {
    if (method != QLatin1String("raiseWithoutFocus")) {
        reply(engine::MethodResult::notImplemented());
        return;
    }
    PanelWindow* window = _window ? _window() : nullptr;
    if (!window) {
        reply(engine::MethodResult::success());
        return;
    }
    if (readOnTop(arguments)) {
        if (window->isMinimized()) window->deminimize();
        window->setLevel(PanelWindow::kFloatingLevel);
        // The other style bits are kept: 0x0F becomes 0x8F here, and the branch below turns it
        // back into 0x0F.
        window->setStyleMask(window->styleMask() | PanelWindow::kNonActivatingBit);
        window->setCollectionBehavior(PanelWindow::kOnTopCollectionBehavior);
    } else {
        window->setLevel(PanelWindow::kNormalLevel);
        window->setStyleMask(window->styleMask() & ~PanelWindow::kNonActivatingBit);
        window->setCollectionBehavior(window->normalCollectionBehavior());
    }
    // Only the on-top branch restores a minimized window, so one that is minimized when leaving
    // the top stays down.
    if (!window->isMinimized()) window->orderFrontRegardless();
    reply(engine::MethodResult::success());
}

}  // namespace corvane::runner
