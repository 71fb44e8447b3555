#include "reader/VEXOReaderPanels.h"

#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOChapterManager.h"
#include "reader/VEXOReadHomePageViewController.h"

namespace VEXOReaderPanels {

void installPanelOpeners(VEXOReadHomePageViewController* screen)
{
    if (!screen)
        return;
    screen->chapterPanelOpener = [](VEXOReadHomePageViewController* s) { VEXOChapterManager::openOn(s); };
    screen->bookmarkPanelOpener = [](VEXOReadHomePageViewController* s) { VEXOBookmarkManager::openOn(s); };
}

} // namespace VEXOReaderPanels
