#pragma once

#include <QWidget>

class QSlider;
class VEXOReadScreenActions;

namespace platform {
class ImageButton;
class Label;
}

// The reader's menu bars: the top bar with back, the title, the page slider,
// the page text and the chapter list; the bottom bar with orientation,
// brightness, add bookmark, bookmarks and help. Only the bars take touches;
// elsewhere they reach the pages.
class VEXOMenuView : public QWidget {
    Q_OBJECT
public:
    VEXOMenuView(const QRect& frame, VEXOReadScreenActions* readHomeController, QWidget* parent = nullptr);

    // Frames of the state: 0 portrait, 1 landscape.
    void layoutSubviewsWithScreenState(int state);

    QSlider* turnPageSlider() const { return m_turnPageSlider; }
    platform::Label* pagePercent() const { return m_pagePercent; }
    // The page text ("6/17"), fitted between the back button's caption and
    // the slider: its font gets smaller or narrower until it fits there.
    void setPageText(const QString& text);
    platform::Label* comicBasicInf() const { return m_comicBasicInf; }
    QWidget* topToolBar() const { return m_topToolBar; }
    QWidget* bottomToolBar() const { return m_bottomToolBar; }
    platform::ImageButton* backButton() const { return m_backBtn; }
    platform::ImageButton* chapterButton() const { return m_chapterBtn; }
    platform::ImageButton* screenStateButton() const { return m_screenStateBtn; }
    platform::ImageButton* luminanceButton() const { return m_luminanceBtn; }
    platform::ImageButton* addBookmarkButton() const { return m_addBookmarkBtn; }
    platform::ImageButton* myBookmarkButton() const { return m_myBookmarkBtn; }
    platform::ImageButton* helpButton() const { return m_helpBtn; }

    // The page a slider value leads to: below .5 the page under it, else the
    // next one.
    static int pageForSliderValue(double value);
    // The slider's value in pages (it runs on thousandths of a page).
    double sliderValue() const;
    void setSliderValue(double pages);
    void setSliderMaximum(int pages);
    // The release of the slider: jumps to the page of its value.
    void quickTurnPage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::ImageButton* makeButton(QWidget* parent, const QString& normal, const QString& pressed);
    void updateMask();
    void fitPageText();
    void showDraggedPage(int position);

    VEXOReadScreenActions* m_readHomeController;
    int m_state = 1;
    QWidget* m_topToolBar = nullptr;
    QWidget* m_bottomToolBar = nullptr;
    platform::Label* m_topBackground = nullptr;
    platform::Label* m_bottomBackground = nullptr;
    platform::Label* m_comicBasicInf = nullptr;
    platform::Label* m_pagePercent = nullptr;
    QSlider* m_turnPageSlider = nullptr;
    platform::ImageButton* m_backBtn = nullptr;
    platform::ImageButton* m_chapterBtn = nullptr;
    platform::ImageButton* m_screenStateBtn = nullptr;
    platform::ImageButton* m_luminanceBtn = nullptr;
    platform::ImageButton* m_addBookmarkBtn = nullptr;
    platform::ImageButton* m_myBookmarkBtn = nullptr;
    platform::ImageButton* m_helpBtn = nullptr;
};
