#pragma once

// The setup cards live in widgets/ (the arrange screen uses them too); the setup
// screen's files name them as their own.

#include "widgets/setup/setup_cards.h"

namespace corvane::screens::setup {

using widgets::kCardPadding;
using widgets::kCardRadius;
using widgets::keyedText;
using widgets::RoomCardCheck;
using widgets::sectionCard;
using widgets::sectionError;
using widgets::setTextColor;
using widgets::SetupSpinner;
using widgets::StatusCard;
using widgets::tabScope;
using widgets::TextRole;
using widgets::themedLabel;

}  // namespace corvane::screens::setup
