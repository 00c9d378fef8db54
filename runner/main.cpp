#include "main_window.h"
#include "termination_signals.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    corvane::runner::MainWindow window(QDir(app.applicationDirPath()).filePath(QStringLiteral("libcorvane_app.so")),
                                       sinceStart);
    corvane::runner::TerminationSignals termination;
    QObject::connect(&termination, &corvane::runner::TerminationSignals::terminationRequested, &window,
                     &QWidget::close);
    window.awake();
    window.show();
    return app.exec();
}
