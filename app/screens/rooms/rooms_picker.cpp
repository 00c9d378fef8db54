/*
 * Lays out the state buttons of one room and reports the pressed one through `chosen`; storing the
 * state and closing the sheet are left to whoever listens. The constructor builds everything once:
 * pickerRow() turns the given width and the number of states into buttons per row, and the grid is
 * filled from that. A later resize stretches the columns but does not change how many there are.
 */
#include "screens/rooms/rooms_picker.h"

#include "screens/rooms/rooms_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/corv_button.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

// A thin bar in the state's tone.
class ToneBar final : public QWidget {
public:
    ToneBar(int tone, QWidget* parent) : QWidget(parent), _tone(tone) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Looked up at each paint and not kept as a colour, so a repaint uses the theme that
        // applies then.
        p.setBrush(ui::AppThemeLookup::of(this).roomState().toneAt(_tone));
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    int _tone;
};

}  // namespace

RoomsPicker::RoomsPicker(const QString& room, const QList<models::RoomStateButton>& states, int width, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rooms-picker"));
    setAccessibleName(room);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = widgets::adminLabel(room, ui::TextStyle::heading, QFont::Bold, this, true);
    title->setObjectName(QStringLiteral("rooms-picker-title"));
    column->addWidget(title);
    const RoomsRow row = pickerRow(width, int(states.size()));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(int(kPickerGap));
    grid->setVerticalSpacing(int(kPickerGap));
    for (int i = 0; i < states.size(); ++i) {
        const models::RoomStateButton state = states.at(i);
        auto* item = new QWidget(this);
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(4);
        itemColumn->addWidget(new ToneBar(state.tone(), item));
        const QString label = state.alerts() ? QStringLiteral("\U0001F4E3 ") + state.label() : state.label();
        auto* button = new widgets::CorvButton(
            label, [](const ui::AppButtons& b) { return b.neutral; }, item);
        button->setObjectName(QStringLiteral("rooms-picker-state-") + QString::number(i));
        button->setFontSize(18);
        button->setMinHeight(56);
        // The lambda keeps its own copy of the state, because `states` belongs to the caller and
        // may be gone when the button is pressed.
        button->setOnPressed([this, state] { emit chosen(state); });
        itemColumn->addWidget(button);
        // Filled row by row: with 3 per row, index 4 goes to row 1, column 1. perRow must not be 0
        // here, as both operators divide by it.
        grid->addWidget(item, i / row.perRow, i % row.perRow);
    }
    for (int c = 0; c < row.perRow; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addWidget(
        widgets::adminLabel(QStringLiteral("Add, rename or recolour these in Setup, on the Rooms & staff tab."),
                            ui::TextStyle::body, QFont::Normal, this, true, widgets::mutedText));
}

// The height comes from the layout at that width; -1 is how Qt says there is no such height.
int RoomsPicker::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

}  // namespace corvane::screens
