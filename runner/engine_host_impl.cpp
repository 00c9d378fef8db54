/*
 * Keeps channels and services by name for the application to look up. It owns the channels, but
 * holds the container and the services through QPointer, so those read as null once destroyed
 * elsewhere.
 */
#include "engine_host_impl.h"

#include <QWidget>

namespace corvane::runner {

EngineHostImpl::EngineHostImpl(QWidget* rootContainer) : _root(rootContainer) {}

QWidget* EngineHostImpl::rootContainer() { return _root.data(); }

engine::MethodChannel* EngineHostImpl::channel(const QString& name) {
    const auto it = _channels.constFind(name);
    return it == _channels.constEnd() ? nullptr : it->get();
}

void EngineHostImpl::registerService(const QString& name, QObject* service) { _services.insert(name, service); }

QObject* EngineHostImpl::service(const QString& name) const { return _services.value(name).data(); }

void EngineHostImpl::setChannel(const QString& name, std::unique_ptr<engine::MethodChannel> channel) {
    // QHash copies its values, which a unique_ptr does not allow, hence the shared_ptr.
    _channels.insert(name, std::shared_ptr<engine::MethodChannel>(std::move(channel)));
}

}  // namespace corvane::runner
