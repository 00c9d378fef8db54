#pragma once

#include <corvane/engine_host.h>

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

namespace corvane::runner {

// The runner's side of the engine: the container the application fills, the
// channels the runner serves, and the services the registrars put in.
class EngineHostImpl final : public engine::EngineHost {
public:
    explicit EngineHostImpl(QWidget* rootContainer);

    QWidget* rootContainer() override;
    engine::MethodChannel* channel(const QString& name) override;
    void registerService(const QString& name, QObject* service) override;
    QObject* service(const QString& name) const override;

    // Replaces any channel served under the name before.
    void setChannel(const QString& name, std::unique_ptr<engine::MethodChannel> channel);

private:
    QPointer<QWidget> _root;
    QHash<QString, std::shared_ptr<engine::MethodChannel>> _channels;
    QHash<QString, QPointer<QObject>> _services;
};

}  // namespace corvane::runner
