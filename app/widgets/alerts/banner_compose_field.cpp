/*
 * Runs a text editor as a one-paragraph message field whose font size follows its content. A
 * change of text, size, screen class or text scale leads to a refit, which picks the font size,
 * formats the whole document and centres it by a top margin on the root frame. Formatting is
 * itself a document change, so the refit silences the field's signals while it works. Line breaks
 * are turned into blanks on paste and in setText, and Enter emits a signal instead of reaching the
 * editor.
 */
#include "widgets/alerts/banner_compose_field.h"

#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <cmath>

namespace corvane::widgets {
namespace {

// Has to equal the line height bannerFit measures with, or text found to fit would be laid out at
// another height.
constexpr double kLineHeight = 1.2;

}  // namespace

BannerComposeField::BannerComposeField(QWidget* parent)
    : QTextEdit(parent), _hint(new QLabel(QStringLiteral("Tap buttons to compose, or type a message"), this)) {
    setObjectName(QStringLiteral("banner-compose"));
    setAccessibleName(QStringLiteral("Message"));
    _hint->setObjectName(QStringLiteral("banner-compose-hint"));
    _hint->setAlignment(Qt::AlignCenter);
    // The hint lies over the whole field, so clicks must pass through it to reach the text.
    _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    _hint->setForegroundRole(QPalette::PlaceholderText);
    setAcceptRichText(false);
    // One line of words: Tab moves on to the next control, never into the text.
    setTabChangesFocus(true);
    // Its Enter sends: the focus never falls back here after another control goes.
    ui::FocusGuard::setActing(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // The refit comes first, so a listener to composeChanged that reads fitNow() gets the fit for
    // the new text.
    connect(this, &QTextEdit::textChanged, this, [this] {
        _refit();
        _hint->setVisible(toPlainText().isEmpty());
        emit composeChanged(toPlainText());
    });
    // The document lays itself out late (after a resize, on paint): centre again then.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { _centreVertically(); });
    _refit();
}

void BannerComposeField::setScreen(ScreenClass screen, bool classicView) {
    _screen = screen;
    _classicView = classicView;
    _refit();
}

void BannerComposeField::setTextScale(double scale) {
    // Zero, negative and NaN scales all fail the comparison and fall back to 1.0.
    _textScale = scale > 0 ? scale : 1.0;
    _refit();
}

void BannerComposeField::setText(const QString& text) {
    // Setting the text already shown neither moves the cursor nor emits composeChanged.
    if (text == toPlainText()) return;
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setPlainText(flat);
    moveCursor(QTextCursor::End);
}

void BannerComposeField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit submitted();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void BannerComposeField::insertFromMimeData(const QMimeData* source) {
    // A page is one paragraph: pasted line breaks become blanks.
    if (!source || !source->hasText()) return;
    QString text = source->text();
    // The pair goes first so that it becomes one blank; replaced singly, its two characters would
    // leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    textCursor().insertText(text);
}

void BannerComposeField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    _hint->setGeometry(rect());
    _refit();
}

void BannerComposeField::paintEvent(QPaintEvent* event) {
    if (!_themed) {
        // The theme's title shadow, when it has one, under the typed text.
        _themed = true;
        // `_themed` is set before this lookup, so a theme without a shadow is not asked again at
        // the next paint.
        const ui::AppTheme theme = ui::AppThemeLookup::of(this);
        if (const auto& shadow = theme.surfaces().titleShadow) {
            auto* effect = new QGraphicsDropShadowEffect(this);
            effect->setColor(shadow->color);
            effect->setOffset(shadow->offset);
            effect->setBlurRadius(shadow->blurRadius);
            viewport()->setGraphicsEffect(effect);
        }
    }
    QTextEdit::paintEvent(event);
}

void BannerComposeField::_refit() {
    _fit = bannerFit(toPlainText(), _screen, _classicView, viewport()->width(), font(), _textScale);
    QFont f = font();
    f.setPixelSize(std::max(1, int(std::lround(_fit.fontSize * _textScale))));
    f.setWeight(QFont::ExtraBold);
    document()->setDefaultFont(f);

    QFont hintFont = _hint->font();
    hintFont.setPixelSize(bannerHintSize(_screen));
    hintFont.setWeight(QFont::Bold);
    _hint->setFont(hintFont);

    // Centred lines of 1.2 times the size, the block centred in the height.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setLineHeight(kLineHeight * f.pixelSize(), QTextBlockFormat::FixedHeight);
    const bool modified = document()->isModified();
    // Without this the format change would emit textChanged, whose handler calls this method
    // again, and would report a message change the user never made. The modified flag is put back
    // for the same reason.
    const QSignalBlocker quiet(this);
    all.mergeBlockFormat(format);
    document()->setModified(modified);
    _centreVertically();
}

void BannerComposeField::_centreVertically() {
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    // The laid-out height less the margin this puts on top.
    const double contentHeight = document()->documentLayout()->documentSize().height() - frame.topMargin();
    const double top = std::max(0.0, (viewport()->height() - contentHeight) / 2.0);
    // A new margin changes the document's size, which calls this method again; the tolerance lets
    // that second call stop here.
    if (std::abs(frame.topMargin() - top) < 0.5) return;
    frame.setTopMargin(top);
    document()->rootFrame()->setFrameFormat(frame);
}

}  // namespace corvane::widgets
