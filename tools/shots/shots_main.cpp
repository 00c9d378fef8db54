// Renders every named state of the built screens and controls to PNG files,
// at a desktop size and at a narrow width, so the look can be reviewed
// without running the application.
//
//   corvane_shots [--out DIR] [--pack NAME] [STATE...]

#include "models/layout/packs.h"
#include "shot_list.h"
#include "shot_stage.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmap>
#include <QTextStream>

#include <vector>

using namespace corvane;

namespace {

// The desktop window the app is designed for, and a narrow one that forces
// the compact arrangements.
const QList<QSize> kSizes{QSize(1280, 800), QSize(420, 800)};

std::vector<shots::ShotState> allShots() {
    std::vector<shots::ShotState> all;
    for (const auto* list :
         {&shots::controlShots(), &shots::screenShots(), &shots::boardShots(), &shots::boardPaneShots(),
          &shots::roomCardShots(), &shots::staffShots(), &shots::alertShots(), &shots::mainShots(),
          &shots::mainViewShots(), &shots::floorPlanShots(), &shots::roomListShots(), &shots::setupShots(),
          &shots::setupButtonsShots(), &shots::adminShots(), &shots::workingShots()})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same pinned font as the widget tests, so shots do not vary by machine.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    QString out = QStringLiteral("build/shots");
    models::ThemePack pack = models::ThemePack::classicDim;
    QStringList wanted;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--pack") && i + 1 < args.size()) {
            pack = models::themePackByName(args[++i]);
        } else {
            wanted.append(args[i]);
        }
    }
    QTextStream console(stdout);
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "cannot create " << out << "\n";
        return 1;
    }
    int written = 0;
    int failed = 0;
    for (const shots::ShotState& state : allShots()) {
        const QString name = QString::fromLatin1(state.name);
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        for (const QSize size : kSizes) {
            shots::ShotStage stage(size, pack);
            stage.show();
            state.build(stage);
            stage.settle();
            bool still = false;
            const QPixmap shot = stage.stillShot(&still);
            // A state that keeps changing gives a different picture on each run.
            if (!still) QTextStream(stderr) << "still changing after 3 s: " << name << "\n";
            const QString file =
                QDir(out).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
            if (shot.save(file)) {
                console << file << "\n";
                ++written;
            } else {
                QTextStream(stderr) << "cannot write " << file << "\n";
                ++failed;
            }
        }
    }
    console << written << " shots written\n";
    return failed == 0 && written > 0 ? 0 : 1;
}
