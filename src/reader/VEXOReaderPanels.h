#pragma once

class VEXOReadHomePageViewController;

// Gives a reading screen the openers of its chapter list and bookmark list,
// which the menu's chapter and bookmark buttons call.
namespace VEXOReaderPanels {

void installPanelOpeners(VEXOReadHomePageViewController* screen);

} // namespace VEXOReaderPanels
