/*
 * Builds the window in two stages. The constructor makes the content widget and the host around
 * it; awake() then loads the library, runs the registrars, sets the window channel and calls the
 * application's entry. That order matters, because the entry may ask the host for services and the
 * channel at once. The PanelWindow overrides further down are what the channel's handler calls to
 * raise or lower the window.
 */
#include "main_window.h"

#include "window_channel_handler.h"
#include "x11_desktop_state.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

Q_LOGGING_CATEGORY(lcRunner, "corvane.runner")

namespace corvane::runner {

MainWindow::MainWindow(QString libraryPath, QElapsedTimer sinceStart)
    : _libraryPath(std::move(libraryPath)), _sinceStart(sinceStart) {
    // A default-constructed timer is invalid, so the first-frame time then counts from here.
    if (!_sinceStart.isValid()) _sinceStart.start();
    setWindowTitle(QStringLiteral("Corvane"));
    resize(1280, 800);
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("engine-root"));
    _host = std::make_unique<EngineHostImpl>(_content);
}

// Without the explicit delete, the QWidget base destructor would remove the content only after the
// members, _host among them, were gone.
MainWindow::~MainWindow() {
    // The application's widgets and services live under the content widget; they
    // must go while the library that holds their code is still loaded.
    delete _content;
    _content = nullptr;
    _host.reset();
}

bool MainWindow::awake() {
    const QRect frame = geometry();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);
    // Puts back the geometry read above, in case installing the layout changed it.
    setGeometry(frame);

    // Taken before the application can change it, so leaving the top has a value to return to.
    _normalCollectionBehavior = _collectionBehavior;

    _library.setFileName(_libraryPath);
    if (!_library.load()) {
        showLoadFailure(_library.errorString());
        return false;
    }
    for (const char* symbol : engine::kRegistrarSymbols) {
        auto registrar = reinterpret_cast<engine::RegistrarFn>(_library.resolve(symbol));
        // A missing registrar costs only its own service: it is logged and the rest still run.
        if (registrar)
            registrar(_host.get());
        else
            qCWarning(lcRunner) << "[Runner] no registrar" << symbol;
    }

    QPointer<MainWindow> weak(this);
    _host->setChannel(QString::fromLatin1(engine::kWindowChannel),
                      std::make_unique<WindowChannelHandler>([weak]() -> PanelWindow* { return weak.data(); }));

    auto appMain = reinterpret_cast<engine::AppMainFn>(_library.resolve(engine::kAppMainSymbol));
    if (!appMain) {
        showLoadFailure(QStringLiteral("the library has no entry"));
        return false;
    }
    const int status = appMain(_host.get());
    // A non-zero status is only logged; the result stays true because the library did load.
    if (status != 0) qCWarning(lcRunner) << "[Runner] application entry returned" << status;
    return true;
}

void MainWindow::showLoadFailure(const QString& reason) {
    qCCritical(lcRunner).noquote() << "[Runner] could not load the application:" << reason;
    auto* label = new QLabel(tr("Corvane could not start: %1").arg(reason), _content);
    label->setWordWrap(true);
    // A widget takes one layout, so this counts on the content having none yet.
    auto* layout = new QVBoxLayout(_content);
    layout->addWidget(label);
}

bool MainWindow::event(QEvent* event) {
    // Logged before the base class handles the event, and once only, as later paints find the flag
    // set.
    if (event->type() == QEvent::Paint && !_firstFrameSeen) {
        _firstFrameSeen = true;
        qCInfo(lcRunner).noquote() << QStringLiteral("[Runner] first frame after %1 ms").arg(_sinceStart.elapsed());
    }
    return QWidget::event(event);
}

bool MainWindow::isMinimized() const { return windowState().testFlag(Qt::WindowMinimized); }

void MainWindow::deminimize() { setWindowState(windowState() & ~Qt::WindowMinimized); }

int MainWindow::level() const {
    // setLevel() changes the flag on the native handle and not on the widget, so the handle is
    // asked first.
    const QWindow* handle = windowHandle();
    const Qt::WindowFlags flags = handle ? handle->flags() : windowFlags();
    return flags.testFlag(Qt::WindowStaysOnTopHint) ? kFloatingLevel : kNormalLevel;
}

void MainWindow::setLevel(int level) {
    // Levels come down to on or off: 3 and above float, while 2 counts as normal.
    const bool onTop = level >= kFloatingLevel;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // A Wayland client cannot float itself; leave the level as it is so the
        // application's own check sees the refusal.
        qCWarning(lcRunner) << "[Runner] the compositor does not let a window float on top";
        return;
    }
    // Makes sure the native window exists, since windowHandle() may be null before that.
    create();
    windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

quint32 MainWindow::styleMask() const { return _styleMask; }

void MainWindow::setStyleMask(quint32 mask) {
    _styleMask = mask;
    create();
    // The whole mask is stored, but only this bit reaches the window: 0x8F refuses focus, 0x0F
    // accepts it.
    windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, (mask & kNonActivatingBit) != 0);
}

quint32 MainWindow::collectionBehavior() const { return _collectionBehavior; }

void MainWindow::setCollectionBehavior(quint32 behavior) {
    _collectionBehavior = behavior;
    // Only bit 0x1 acts here, so 0x101 asks for all desktops. The result is ignored, and the
    // stored value changes even when nothing could be asked.
    setOnAllDesktops(windowHandle(), (behavior & 0x1) != 0);
}

void MainWindow::orderFrontRegardless() {
    // Never requestActivate(): the keyboard focus stays where it is.
    if (QWindow* handle = windowHandle()) handle->raise();
}

}  // namespace corvane::runner
