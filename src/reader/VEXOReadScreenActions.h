#pragma once

#include <QString>

// What the reader's menus, panels and pager ask of the reading screen. The
// reading screen implements it; the views hold it without owning it.
class VEXOReadScreenActions {
public:
    virtual ~VEXOReadScreenActions() = default;

    // Menu bars.
    virtual void backPreviousPage() = 0;
    virtual void popUpChapterView() = 0;
    virtual void swtichScreen() = 0;
    virtual void popUpLuminanceView() = 0;
    virtual void addBookmark() = 0;
    virtual void popUpBookmarkView() = 0;
    virtual void popUpHelpView() = 0;
    virtual void quickTurnPage(int index) = 0;
    // Page-comment menu: write a comment.
    virtual void popUpTucaoInputView() = 0;
    // Brightness panel: the veil's alpha, stored as the brightness value
    // unless the finger still holds the slider.
    virtual void sliderCurrentValueChanged(float value) = 0;
    // Pager.
    virtual void requestPageWithIndex(int index) = 0;
    virtual void loadingCurrentPage() = 0;
    virtual void showMenuView(bool hidden) = 0;
    virtual bool isMenuHidden() const = 0;
    // 1 landscape, 0 portrait.
    virtual int getCurrentScreenState() const = 0;
};
