/*
 * Shows an emergency page on a red gradient: a header, the text at the size that fits, and one
 * Acknowledge button. The owner supplies the page through setText() and setSubject(), and holds
 * the button back with setAckBlocked(). A click goes out as acknowledgeRequested() only if _aim
 * lets the button act, which ties the press to the subject it was meant for.
 */
#include "widgets/alerts/emergency_takeover.h"

#include "ui/aimed_subject.h"
#include "ui/focus_guard.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/alerts/alert_icon.h"
#include "widgets/alerts/fitted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::widgets {
namespace {

FittedTextStyle takeoverBodyStyle() {
    FittedTextStyle s;
    s.maxPixels = 72;
    s.minPixels = 28;
    s.maxLines = 4;
    s.lineHeight = 1.1;
    s.weight = QFont::Black;
    s.color = Qt::white;
    s.shadow = ui::TextShadow{QColor(0, 0, 0, 140), QPointF(0, 3), 6};
    return s;
}

}  // namespace

EmergencyTakeover::EmergencyTakeover(QWidget* parent)
    : QWidget(parent),
      _icon(new AlertIcon(AlertIconKind::warning, 40, Qt::white, this)),
      _header(new QLabel(QStringLiteral("EMERGENCY"), this)),
      _body(new FittedText(takeoverBodyStyle(), this)),
      _ack(new ui::ThemedButton(QStringLiteral("Acknowledge"), ui::goStyle, 26, 12, this)),
      _aim(new ui::AimedSubject(this,
                                [this] { return ui::FocusGuard::fallbackAlong(ui::FocusGuard::ancestorsOf(this)); })) {
    setObjectName(QStringLiteral("emergency-takeover"));
    _header->setObjectName(QStringLiteral("emergency-takeover-header"));
    _body->setObjectName(QStringLiteral("emergency-takeover-body"));
    _ack->setObjectName(QStringLiteral("emergency-takeover-ack"));
    // It acknowledges: never where the focus falls back to.
    ui::FocusGuard::setActing(_ack);
    QFont headerFont = ui::textFont(ui::TextStyle::banner, _header->font());
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    _header->setFont(headerFont);
    // QLabel draws its text in the palette's WindowText role; working on a copy of the palette
    // leaves the other roles as they are.
    QPalette palette = _header->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _header->setPalette(palette);
    _ack->setFixedSize(320, 72);
    _aim->watch(_ack);
    connect(_ack, &QPushButton::clicked, this, [this] {
        // A press begun on one emergency must not acknowledge another that replaced it meanwhile.
        if (_aim->mayAct(_ack)) emit acknowledgeRequested();
    });

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(12);
    headerRow->addStretch(1);
    headerRow->addWidget(_icon);
    headerRow->addWidget(_header);
    headerRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(16);
    column->addLayout(headerRow);
    // The only item in the column with a stretch: spare height goes to the text, which can then
    // use a larger size.
    column->addWidget(_body, 1);
    column->addWidget(_ack, 0, Qt::AlignHCenter);
    // Puts the fallback wording in place until a page's text is set.
    setText(QString());
}

void EmergencyTakeover::setText(const QString& text) {
    // An empty text would leave the middle of the view blank, so the header's word is shown there
    // too.
    _body->setText(text.isEmpty() ? QStringLiteral("EMERGENCY") : text);
}

void EmergencyTakeover::setSubject(const QString& subject, const QString& told) { _aim->setSubject(subject, told); }

void EmergencyTakeover::setAckBlocked(bool blocked) { _ack->setEnabled(!blocked); }

void EmergencyTakeover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Built from the present height on each paint, so the gradient spans the whole widget after a
    // resize as well.
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, QColor::fromRgba(kTop));
    face.setColorAt(1, QColor::fromRgba(kBottom));
    painter.fillRect(rect(), face);
}

}  // namespace corvane::widgets
