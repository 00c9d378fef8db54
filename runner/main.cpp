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
    // A logout's SIGTERM ends the run even when something shows the window again after
    // its close (start-up's restore): the quit that the last window's close posts would
    // then be dropped.
    QObject::connect(&termination, &corvane::runner::TerminationSignals::terminationRequested, &window, [&window] {
        window.close();
        QCoreApplication::quit();
    });
    window.awake();
    window.show();
    return app.exec();
}
