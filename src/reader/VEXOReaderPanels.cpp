/*
 * Wires a screen's chapter and bookmark openers, and uses a dynamic property to mark which child
 * views of the screen count as a panel over the pages.
 */
#include "reader/VEXOReaderPanels.h"

#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOChapterManager.h"
#include "reader/VEXOReadHomePageViewController.h"

#include <QWidget>

namespace VEXOReaderPanels {

namespace {
const char* const kHoldsPageKeys = "inkfoxHoldsPageKeys";
}

void installPanelOpeners(VEXOReadHomePageViewController* screen)
{
    if (!screen)
        return;
    screen->chapterPanelOpener = [](VEXOReadHomePageViewController* s) { VEXOChapterManager::openOn(s); };
    screen->bookmarkPanelOpener = [](VEXOReadHomePageViewController* s) { VEXOBookmarkManager::openOn(s); };
}

void setHoldsPageKeys(QWidget* view, bool holds)
{
    if (view)
        view->setProperty(kHoldsPageKeys, holds);
}

bool isPanelOpenOn(const QWidget* screen)
{
    if (!screen)
        return false;
    // Only direct children are checked, and a marked child counts only while it is visible.
    for (const QObject* child : screen->children()) {
        if (!child->isWidgetType() || !child->property(kHoldsPageKeys).toBool())
            continue;
        if (static_cast<const QWidget*>(child)->isVisible())
            return true;
    }
    return false;
}

} // namespace VEXOReaderPanels
