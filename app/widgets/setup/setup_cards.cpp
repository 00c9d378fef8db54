/*
 * Builds and paints the shared pieces of the setup screens: cards, theme-coloured labels, a
 * checkbox row, a spinner and an error body with a retry button. Most text passes through
 * themedLabel(), whose label checks its colour against the theme whenever it paints, so no theme
 * signal has to be connected. The card and the spinner also look the theme up while painting. User
 * actions leave through callbacks given at construction, and an empty callback is allowed.
 */
#include "widgets/setup/setup_cards.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/two_line_row.h"
#include "widgets/setup/setup_check_box.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::widgets {

namespace {
constexpr int kScopeGap = 12;
constexpr int kSpinnerStepMs = 40;
constexpr int kSpinnerStepDegrees = 12;

QColor roleColor(const ui::AppTheme& theme, TextRole role) {
    switch (role) {
        case TextRole::ink: return theme.surfaces().text;
        case TextRole::muted: return theme.surfaces().textSecondary;
        case TextRole::faint: return theme.surfaces().textMuted;
    }
    // Reached only with a value outside the enum, since the switch returns for all three roles.
    return theme.surfaces().text;
}

// Keeps a label in its theme role when the pack changes. It sets the button text colour
// too: a label inside a button draws in its parent's foreground role.
class RoleLabel final : public QLabel {
public:
    RoleLabel(const QString& text, TextRole role, QWidget* parent) : QLabel(text, parent), _role(role) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const QColor want = roleColor(ui::AppThemeLookup::of(this), _role);
        // Setting the palette schedules another paint, so it is done only when the colour differs;
        // without this test the label would keep repainting itself.
        if (palette().color(QPalette::WindowText) != want) setTextColor(this, want);
        QLabel::paintEvent(event);
    }

private:
    TextRole _role;
};

}  // namespace

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // All three groups get the same colour, so a disabled or inactive widget is not greyed by the
    // palette, and RoleLabel's comparison holds in whichever group is current.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

StatusCard::StatusCard(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(0);
    if (child) column->addWidget(child);
}

void StatusCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    // The half-pixel inset centres the 1 px border on whole pixels: at a width of 100 the path
    // runs from 0.5 to 99.5 and the pen covers 0 to 100, so no edge is clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, theme.surfaces().panelTop);
    fill.setColorAt(1, theme.surfaces().panelBottom);
    painter.setBrush(fill);
    painter.setPen(QPen(theme.surfaces().panelBorder, 1));
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
}

QLabel* themedLabel(const QString& text, ui::TextStyle style, TextRole role, QWidget* parent, QFont::Weight weight) {
    auto* label = new RoleLabel(text, role, parent);
    ui::setTextStyle(label, style, weight);
    label->setWordWrap(true);
    return label;
}

QLabel* tabScope(const QString& text, QWidget* parent) {
    QLabel* label = themedLabel(text, ui::TextStyle::meta, TextRole::muted, parent);
    label->setObjectName(QStringLiteral("setup-tab-scope"));
    label->setContentsMargins(0, 0, 0, kScopeGap);
    return label;
}

SetupCheckRow::SetupCheckRow(std::function<void(bool)> onChanged, const QString& subtitle, const QString& title,
                             bool value, const QString& key, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
    if (!key.isEmpty()) setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _box = new SetupCheckBox(this);
    // Set before the signal is connected below, so the starting value is not reported as a change.
    _box->setChecked(value);
    // Its words are a label beside it: the box says them itself.
    _box->setAccessibleName(title);
    _box->setAccessibleDescription(subtitle);
    row->addWidget(_box, 0, Qt::AlignTop);
    auto* titleLabel = themedLabel(title, ui::TextStyle::body, TextRole::ink, this);
    _subtitle = themedLabel(subtitle, ui::TextStyle::small, TextRole::muted, this);
    _subtitle->setVisible(!subtitle.isEmpty());
    row->addLayout(new ui::TwoLineRow(titleLabel, _subtitle), 1);
    connect(_box, &QCheckBox::stateChanged, this, [this](int state) {
        if (_onChanged) _onChanged(state == Qt::Checked);
    });
    // The whole row is the control: its title and subtitle toggle the box too.
    setCursor(Qt::PointingHandCursor);
}

void SetupCheckRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Accepting the press makes this row receive the matching release. QWidget's own handler
    // ignores the press, which would pass it on to the parent.
    event->accept();
}

void SetupCheckRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row cancels the click, as it does for a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    // toggle() emits stateChanged, so a click on the text reaches the callback by the same path as
    // one on the box. With a disabled box the click is consumed and nothing changes.
    if (_box->isEnabled()) _box->toggle();
}

void SetupCheckRow::setValue(bool value) {
    // Blocks the box's signals until the method returns, so a value set from code does not come
    // back through the callback.
    const QSignalBlocker quiet(_box);
    _box->setChecked(value);
}

SetupSpinner::SetupSpinner(int size, QWidget* parent) : QWidget(parent), _size(size) {
    setFixedSize(size, size);
    _timer.setInterval(kSpinnerStepMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // A step of 12 degrees every 40 ms makes 30 steps, or 1.2 seconds, for a full turn; 348
        // wraps to 0.
        _angle = (_angle + kSpinnerStepDegrees) % 360;
        update();
    });
}

void SetupSpinner::setColor(const QColor& color) {
    _color = color;
    update();
}

void SetupSpinner::setAngleForFrame(int degrees) {
    // The timer is left as it is: while it runs, the next tick moves on from this angle.
    _angle = degrees % 360;
    update();
}

void SetupSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = _color.isValid() ? _color : ui::AppThemeLookup::of(this).status().accent;
    // The stroke grows with the size but stays at least 1.5 wide: a size of 36 gives 4, while 9
    // would give 1 and is raised to 1.5.
    const double pen = std::max(1.5, _size / 9.0);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // turns the arc clockwise. The span of 270 degrees leaves a quarter open, which makes the
    // turning visible.
    painter.drawArc(box, -_angle * 16, 270 * 16);
}

void SetupSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer runs only between show and hide, so a hidden spinner causes no wake-ups.
    _timer.start();
}

void SetupSpinner::hideEvent(QHideEvent* event) {
    _timer.stop();
    QWidget::hideEvent(event);
}

QWidget* sectionCard(const QString& title, const QStringList& lines, QWidget* body, QWidget* parent) {
    // Created without a parent: the layout of the StatusCard below adopts it, and its own column
    // adopts the body, so the returned card owns them all.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(themedLabel(title, ui::TextStyle::title, TextRole::ink, inner, QFont::Bold));
    for (const QString& line : lines)
        column->addWidget(themedLabel(line, ui::TextStyle::small, TextRole::faint, inner));
    column->addSpacing(8);
    column->addWidget(body);
    return new StatusCard(inner, parent);
}

QLabel* keyedText(const QString& key, QWidget* parent) {
    QLabel* label = themedLabel(QString(), ui::TextStyle::body, TextRole::ink, parent);
    label->setObjectName(key);
    return label;
}

QWidget* sectionError(const QString& text, const QColor& accent, std::function<void()> onRetry, QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("section-error"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 4, 0, 4);
    auto* label = themedLabel(text, ui::TextStyle::body, TextRole::faint, body);
    label->setObjectName(QStringLiteral("section-error-text"));
    row->addWidget(label, 1);
    QPushButton* retry = widgets::textButton(QStringLiteral("Retry"), body);
    retry->setObjectName(QStringLiteral("section-retry"));
    widgets::setTextButtonColor(retry, accent);
    // With the body as context object, the connection and the callback it holds go away when the
    // body is destroyed.
    QObject::connect(retry, &QPushButton::clicked, body, [onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    row->addWidget(retry, 0, Qt::AlignVCenter);
    return body;
}

}  // namespace corvane::widgets
