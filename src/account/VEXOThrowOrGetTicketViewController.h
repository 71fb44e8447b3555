#pragma once

#include "common/VEXOUserTopUser.h"
#include "platform/ScrollView.h"
#include "platform/ViewController.h"

class VEXOGetTicketLogView;
class VEXOThrowTicketLogView;

namespace platform {
class ImageButton;
class ImageView;
}

// The monthly-ticket records of the user panel ("月票记录"): two tabs, the
// tickets the user received and those he cast, with a green line under the
// selected one, over a two-page area that holds one record list a page. A
// tab is selected by a tap, by a swipe that comes to rest on its page, and
// (the received tab) each time the screen appears; the selected tab's list
// loads its first page the first time it is asked.
class VEXOThrowOrGetTicketViewController : public platform::ViewController,
                                           public platform::ScrollViewDelegate,
                                           public VEXOUserTopUserDelegate {
    Q_OBJECT
public:
    VEXOThrowOrGetTicketViewController();
    ~VEXOThrowOrGetTicketViewController() override;

    static constexpr int kPageWidth = 539;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Select the received (page 1) or the cast tab (page 2).
    void getTicketBtnClick(platform::ImageButton* button);
    void throwTicketBtnClick(platform::ImageButton* button);
    // Both tab titles black.
    void initBtnBackground();
    // Slides the green line under the tab in half a second.
    void animationGreenLine(platform::ImageButton* button);

    // The paging area came to rest: its page's tab is selected.
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;

    // Title bar: "返回" leaves the screen; the right button is hidden.
    void backLastpage() override;
    void cancelExecute() override { }

    platform::ScrollView* userTicketScrollView() const { return m_userTicketScrollView; }
    VEXOGetTicketLogView* getTicketLogView() const { return m_getTicketLogView; }
    VEXOThrowTicketLogView* throwTicketLogView() const { return m_throwTicketLogView; }
    platform::ImageButton* throwTicketBtn() const { return m_throwTicketBtn; }
    platform::ImageButton* getTicketBtn() const { return m_getTicketBtn; }
    platform::ImageView* greenLineImage() const { return m_greenLineImage; }
    VEXOUserTopUser* topUser() const { return m_topUser; }

private:
    void selectTab(platform::ImageButton* button, int page);

    platform::ScrollView* m_userTicketScrollView = nullptr;
    VEXOGetTicketLogView* m_getTicketLogView = nullptr;
    VEXOThrowTicketLogView* m_throwTicketLogView = nullptr;
    platform::ImageButton* m_throwTicketBtn = nullptr;
    platform::ImageButton* m_getTicketBtn = nullptr;
    platform::ImageView* m_greenLineImage = nullptr;
    VEXOUserTopUser* m_topUser = nullptr;
};
