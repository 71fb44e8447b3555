#pragma once

class QWidget;
class VEXOReadHomePageViewController;

// Gives a reading screen the openers of its chapter list and bookmark list,
// which the menu's chapter and bookmark buttons call.
namespace VEXOReaderPanels {

void installPanelOpeners(VEXOReadHomePageViewController* screen);

// While a panel lies over the pages, the keys are the panel's (a list may
// take Up and Down for its own rows) or nobody's: the reading screen turns
// and scrolls no page. A panel marks the views it lays on the screen when it
// opens, and unmarks them when it starts to close.
void setHoldsPageKeys(QWidget* view, bool holds);
// A marked view of `screen` is shown now.
bool isPanelOpenOn(const QWidget* screen);

} // namespace VEXOReaderPanels
