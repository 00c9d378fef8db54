#include "library_location.h"
#include "main_window.h"
#include "termination_signals.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    // Launchers and the taskbar match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("corvane")));

    corvane::runner::MainWindow window(corvane::runner::applicationLibraryPath(app.applicationDirPath()), sinceStart);
    corvane::runner::TerminationSignals termination;
    QObject::connect(&termination, &corvane::runner::TerminationSignals::terminationRequested, &window,
                     &QWidget::close);
    window.awake();
    window.show();
    return app.exec();
}
