// The baseline of the start-up benchmark: a plain Qt window of the runner's size
// that logs its first painted frame, then stays open until it is stopped.

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow final : public QWidget {
public:
    explicit BareWindow(QElapsedTimer sinceStart) : _sinceStart(sinceStart) { resize(1280, 800); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0x20, 0x22, 0x26));
        if (_painted) return;
        _painted = true;
        std::printf("[Bare] first frame after %lld ms\n", static_cast<long long>(_sinceStart.elapsed()));
        std::fflush(stdout);
    }

private:
    QElapsedTimer _sinceStart;
    bool _painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    BareWindow window(sinceStart);
    window.show();
    return app.exec();
}
