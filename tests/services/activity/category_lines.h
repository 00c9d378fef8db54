// Collects the lines written to one logging category while it lives.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace corvane::testing {

// Qt's message handler is a plain function pointer, so the handler finds its collector through the
// static _current. Two collectors must therefore not be alive at once.
class CategoryLines {
public:
    explicit CategoryLines(QByteArray category) : _category(std::move(category)) {
        _current = this;
        _previous = qInstallMessageHandler(&CategoryLines::handle);
    }
    ~CategoryLines() {
        // The old handler goes back first, so no new message is sent to a collector that is on its
        // way out.
        qInstallMessageHandler(_previous);
        _current = nullptr;
    }
    const QStringList& lines() const { return _lines; }
    void clear() { _lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // Lines of other categories are dropped while the collector lives, not passed on to the
        // previous handler.
        if (_current && context.category && _current->_category == context.category) _current->_lines << text;
    }
    static inline CategoryLines* _current = nullptr;
    QByteArray _category;
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

}  // namespace corvane::testing
