#pragma once

#include "engine_host_impl.h"
#include "panel_window.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QWidget>

#include <memory>

namespace corvane::runner {

// The runner's one window. On waking it hosts the application library, registers
// the native services and opens the window channel.
class MainWindow final : public QWidget, public PanelWindow {
    Q_OBJECT

public:
    explicit MainWindow(QString libraryPath, QElapsedTimer sinceStart = {});
    ~MainWindow() override;

    // Hosts the application: loads the library, registers services, opens the
    // channel, then runs the application's entry. False when the library failed.
    bool awake();

    EngineHostImpl& host() { return *_host; }

    // PanelWindow
    bool isMinimized() const override;
    void deminimize() override;
    int level() const override;
    void setLevel(int level) override;
    quint32 styleMask() const override;
    void setStyleMask(quint32 mask) override;
    quint32 collectionBehavior() const override;
    void setCollectionBehavior(quint32 behavior) override;
    quint32 normalCollectionBehavior() const override { return _normalCollectionBehavior; }
    void orderFrontRegardless() override;

protected:
    bool event(QEvent* event) override;

private:
    void showLoadFailure(const QString& reason);

    QString _libraryPath;
    QElapsedTimer _sinceStart;
    bool _firstFrameSeen = false;
    QWidget* _content = nullptr;
    std::unique_ptr<EngineHostImpl> _host;
    QLibrary _library;
    // Titled, closable, miniaturizable, resizable; only the non-activating bit changes.
    quint32 _styleMask = 0x0F;
    quint32 _collectionBehavior = 0;
    quint32 _normalCollectionBehavior = 0;
};

}  // namespace corvane::runner
