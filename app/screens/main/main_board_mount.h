#pragma once

namespace corvane::screens {

class BoardPane;
class MainScreen;

// Puts the board into the main screen's frame: the board area in the view
// slot, the action buttons in the actions slot, the compose field in the
// banner slot, and connects it to the screen's events and state.
BoardPane* mountBoard(MainScreen& screen);

}  // namespace corvane::screens
