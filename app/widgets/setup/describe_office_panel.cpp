/*
 * Takes an office description typed by the user, has a draft function turn it into a setup draft,
 * and hands the resulting starter set to the host's callback. build() drives this: it locks the
 * field and button through _busy, awaits the draft, then either shows a problem or passes on what
 * starterOf makes. draftWith supplies such a draft function from a service factory. The panel may
 * be destroyed while a request is out, so build() checks the _life token, which the destructor
 * ends, before it touches a member again.
 */
#include "widgets/setup/describe_office_panel.h"

#include "platform/unawaited_task.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/setup/setup_cards.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include "ui/theme/app_theme.h"

namespace corvane::widgets {

namespace {

const QString kUnavailable = QStringLiteral("This helper is not available right now. The usual way still works.");

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<services::AssistResult<services::SetupDraft>> draftOnce(
    std::function<std::unique_ptr<services::AssistService>()> make, QString text,
    std::optional<services::SetupExample> example, std::optional<QString> kind, QStringList kinds) {
    // The service belongs to this coroutine's frame, so it lives across the await below. A missing
    // factory and a factory that returns null both end in the same failure.
    std::unique_ptr<services::AssistService> service = make ? make() : nullptr;
    if (!service) co_return services::AssistResult<services::SetupDraft>::fail(kUnavailable);
    services::AssistResult<services::SetupDraft> result =
        co_await service->setupDraft(std::move(text), std::move(example), std::move(kind), std::move(kinds));
    service->dispose();
    co_return result;
}

}  // namespace

DescribeDraft draftWith(std::function<std::unique_ptr<services::AssistService>()> make) {
    // This lambda is no coroutine: it copies the factory into draftOnce on each call, so the
    // running task does not depend on the lambda staying alive, and the function can be called
    // again.
    return [make = std::move(make)](QString text, std::optional<services::SetupExample> example,
                                    std::optional<QString> kind, QStringList kinds) {
        return draftOnce(make, std::move(text), std::move(example), std::move(kind), std::move(kinds));
    };
}

DescribeOfficePanel::DescribeOfficePanel(DescribeDraft draft, std::function<void(models::StarterSet)> onDraft,
                                         std::optional<models::StarterKind> kind, bool compact, QWidget* parent)
    : QWidget(parent), _draft(std::move(draft)), _onDraft(std::move(onDraft)), _kind(kind) {
    setObjectName(QStringLiteral("describe-office"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(themedLabel(QStringLiteral("Or describe your office in your own words"), ui::TextStyle::lead,
                                  TextRole::ink, this, QFont::Bold));
    column->addSpacing(4);
    column->addWidget(
        themedLabel(QStringLiteral("Your rooms, who gets paged and what you page for. No patient names, please."),
                    ui::TextStyle::meta, TextRole::muted, this));
    column->addSpacing(6);
    _description = new QPlainTextEdit(this);
    _description->setObjectName(QStringLiteral("describe-office-text"));
    // Its words are the heading above it: the field says them itself.
    _description->setAccessibleName(QStringLiteral("Or describe your office in your own words"));
    _description->setPlaceholderText(
        QStringLiteral("We are a dental office with four operatories and two hygiene rooms, Dr. Okafor and Dr. "
                       "Brandt, and two hygienists. We page when a patient is ready, for x-rays and for the lab."));
    ui::setTextStyle(_description, ui::TextStyle::lead, QFont::Normal);
    const int line = QFontMetrics(_description->font()).lineSpacing();
    // With a line spacing of 20 the field is at least 52 high when compact and 72 otherwise, and
    // at most 112.
    _description->setMinimumHeight(line * (compact ? 2 : 3) + 12);
    _description->setMaximumHeight(line * 5 + 12);
    // The field takes at most the assistant's limit.
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        // Cutting the text sets it again and so fires this signal once more; that second pass
        // finds the text within the limit and returns. The cursor is then put at the end, because
        // setPlainText moves it to the start.
        const QString text = _description->toPlainText();
        if (text.size() <= kLimit) return;
        _description->setPlainText(text.left(kLimit));
        _description->moveCursor(QTextCursor::End);
    });
    column->addWidget(_description);
    _problemLine = themedLabel(QString(), ui::TextStyle::meta, TextRole::ink, this);
    _problemLine->setObjectName(QStringLiteral("describe-office-problem"));
    setTextColor(_problemLine, ui::sharedMarks().failure);
    column->addSpacing(6);
    column->addWidget(_problemLine);
    column->addSpacing(8);
    _button = new ui::ThemedButton(QString(), ui::accentStyle, 15, 12, this);
    _button->setObjectName(QStringLiteral("describe-office-build"));
    _button->setMinimumWidth(220);
    const QPointer<DescribeOfficePanel> self(this);
    connect(_button, &QPushButton::clicked, this, [self] {
        if (self) platform::startUnawaited(self->build(), QStringLiteral("describe office panel: build"));
    });
    column->addWidget(_button, 0, Qt::AlignLeft);
    // Comes last because it writes to the field, the problem line and the button, which must all
    // exist by then.
    _redraw();
}

// Tells a build() still waiting for its draft that its members are gone.
DescribeOfficePanel::~DescribeOfficePanel() { _life.end(); }

// Derives what the user sees from _busy and _problem alone, so call it after changing either. A
// problem with an empty text still shows its line.
void DescribeOfficePanel::_redraw() {
    _description->setEnabled(!_busy);
    _button->setEnabled(!_busy);
    _button->setText(_busy ? QStringLiteral("Building your setup\u2026") : QStringLiteral("\u2726  Build my setup"));
    _problemLine->setVisible(_problem.has_value());
    _problemLine->setText(_problem.value_or(QString()));
}

models::StarterSet DescribeOfficePanel::starterOf(const services::SetupDraft& draft,
                                                  std::optional<models::StarterKind> kind) {
    // A draft kind that matches no starter gives none here and falls through to the panel's kind,
    // then to the dental office. The chosen kind's own set is the base that the draft's columns
    // are applied to.
    const models::StarterKind chosen =
        models::starterKindNamed(draft.kind).value_or(kind.value_or(models::StarterKind::dentalOffice));
    return models::starterFromDraft(models::starterSetFor(chosen), draft.what, draft.where, draft.who);
}

QCoro::Task<void> DescribeOfficePanel::build() {
    // build() is public, so the disabled button alone would not stop a second request while one is
    // running.
    if (_busy) co_return;
    // Taken before the await, because afterwards even reading _life would be wrong if the panel
    // had been destroyed.
    const platform::LifeWatch life = _life.watch();
    _busy = true;
    _problem.reset();
    _redraw();
    std::optional<services::SetupExample> example;
    std::optional<QString> kindName;
    // With a kind set, its own starter columns go along as the example. Without one, the request
    // carries only the text and the list of all kind names.
    if (_kind) {
        const models::StarterSet& set = models::starterSetFor(*_kind);
        example = services::SetupExample{set.who(), set.what(), set.where()};
        kindName = models::StarterKindInfo::name(*_kind);
    }
    QStringList kinds;
    for (const models::StarterKind kind : models::allStarterKinds()) kinds << models::StarterKindInfo::name(kind);
    // Starts as a failure, so a panel without a draft function takes the same path as a failed
    // request.
    services::AssistResult<services::SetupDraft> result =
        services::AssistResult<services::SetupDraft>::fail(kUnavailable);
    if (_draft) {
        // A local copy keeps the function and its captures alive through the await, even if the
        // panel and its _draft are destroyed meanwhile.
        const auto draft = _draft;
        result = co_await draft(_description->toPlainText(), example, kindName, kinds);
    }
    // A host that closed meanwhile gets nothing.
    if (!life.alive()) co_return;
    _busy = false;
    if (!result.value) {
        // A failure without a message still sets a problem, with an empty text, so problem() tells
        // it from success.
        _problem = result.error.value_or(QString());
        _redraw();
        co_return;
    }
    _redraw();
    const models::StarterSet set = starterOf(*result.value, _kind);
    // The last step on purpose: the callback may change the host's layout, and nothing of the
    // panel is used after it. The panel is already unlocked by then, so it can be used again if
    // the host keeps it.
    if (_onDraft) _onDraft(set);
}

}  // namespace corvane::widgets
