/*
 * Stacks three pages and shows the one that matches the load state. The spinner and error pages
 * are built here, while the content page comes from the caller and is taken into the stack. Every
 * switch goes through setState, which picks the page and adjusts the sizes together.
 */
#include "screens/setup/rooms/section_body.h"

#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QHBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kSectionBodySpinner = 28;
constexpr int kLoadingPad = 12;
}  // namespace

SectionBody::SectionBody(QWidget* ready, const QString& errorText, std::function<void()> onRetry, QWidget* parent)
    : QStackedWidget(parent), _ready(ready) {
    _loading = new QWidget(this);
    _loading->setObjectName(QStringLiteral("section-loading"));
    auto* row = new QHBoxLayout(_loading);
    row->setContentsMargins(0, kLoadingPad, 0, kLoadingPad);
    row->addStretch(1);
    row->addWidget(new widgets::SetupSpinner(kSectionBodySpinner, _loading));
    row->addStretch(1);
    _error = widgets::sectionError(errorText, ui::AppThemeLookup::of(parent ? parent : this).status().accent,
                                   std::move(onRetry), this);
    addWidget(_loading);
    addWidget(_error);
    addWidget(_ready);
    // Needed although the state already starts as loading: this call also sets the pages' size
    // policies.
    setState(SectionState::loading);
}

void SectionBody::setState(SectionState state) {
    _state = state;
    switch (state) {
        case SectionState::loading: setCurrentWidget(_loading); break;
        case SectionState::error: setCurrentWidget(_error); break;
        case SectionState::ready: setCurrentWidget(_ready); break;
    }
    // Only the shown page counts, so a short body does not keep a tall one's height.
    for (QWidget* page : {_loading, _error, _ready}) {
        // A stack asks for the size of its largest page, and an Ignored page counts as zero, so
        // content 600 high behind the spinner adds nothing.
        const auto policy = page == currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
    }
    updateGeometry();
}

}  // namespace corvane::screens::setup
