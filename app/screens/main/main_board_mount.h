#pragma once

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class BoardPane;
class DesktopIntents;
class IncomingBannerView;
class MainRooms;
class MainShell;
class ViewArea;

// What the board wires to besides the shell: the parts mounted before it.
struct BoardMountParts {
    // The incoming page the board steps aside for and a typed answer completes.
    services::ArrivalsDesk& incoming;
    // Shows the compose field while no page is incoming; null: the banner slot does.
    IncomingBannerView* banner = nullptr;
    // The picked room, and the people a sent page moves.
    MainRooms& rooms;
    // The board is the classic view's page; null: the view slot holds it.
    ViewArea* area = nullptr;
    // The compact panel a send may come from, and the mini window it brings back.
    DesktopIntents& desktop;
};

// Puts the board into the main screen's frame: the board area in the view
// slot, the action buttons in the actions slot, the compose field in the
// banner slot, and connects it to the screen's events and state.
BoardPane* mountBoard(MainShell& shell, const BoardMountParts& parts);

}  // namespace corvane::screens
