#pragma once

#include "account/VEXOUserRootView.h"
#include "common/VEXOUserTopUser.h"
#include "platform/AlertView.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <QPointer>
#include <QStringList>

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}

// The user centre: what a signed-in user sees in the user panel. Face,
// nickname with the VIP badge, account name, the rows of monthly tickets,
// level and coins, and while purchasing is on the two purchase buttons and
// what membership and coins give. Everything comes from the current user;
// the screen sends no request. Its title bar closes the panel ("关闭") or
// signs the user out ("注销", after a confirmation).
class VEXOUserDetailViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::AlertViewDelegate,
                                     public VEXOUserTopUserDelegate {
    Q_OBJECT
public:
    static constexpr int kTopUserTag = 40000;
    static constexpr int kFaceTag = 45000;
    static constexpr int kBadgeTag = 45001;
    static constexpr int kNickNameTag = 45003;
    static constexpr int kAccountTag = 45004;
    static constexpr int kFirstMembershipTag = 9990; // to 9996

    VEXOUserDetailViewController();
    ~VEXOUserDetailViewController() override;

    // How it came into the stack: 0 the panel's first screen, 1 pushed after
    // a sign-in, 2 pushed after a registration.
    int signInControllerState() const { return m_signInControllerState; }
    void setSignInControllerState(int state) { m_signInControllerState = state; }
    VEXOUserRootView* userRootView() const { return m_userRootView; }
    void setUserRootView(VEXOUserRootView* view) { m_userRootView = view; }

    platform::TableView* userDetailTableView() const { return m_table; }
    QStringList cellNameArray() const { return m_cellNameArray; }
    QStringList cellDataArray() const { return m_cellDataArray; }
    VEXOUserTopUser* topUser() const { return m_topUser; }
    platform::ImageButton* vipButton() const { return m_vipButton; }
    platform::ImageButton* coinButton() const { return m_coinButton; }

    // The badge picture for a member mark and level: "vip1.png".."vip6.png"
    // for "1", "grayvip1.png".."grayvip6.png" for a lapsed member, none for
    // "0" (levels outside 1 to 5 show 6).
    static QString badgeImageName(const QString& vipUser, int level);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void initTopView();
    // The membership lines, made once; hidden while purchasing is off.
    void initPuTongHuiYuan();
    // The panel's pushPayVC lands here: the purchase screen for the kind
    // (1 VIP, 2 coins), handed the panel so its back button closes it.
    void pushNewPayVC(int kind);
    void vipBtnClick();
    void mohubiPayBtnClick();

    // VEXOUserTopUserDelegate
    void backLastpage() override;
    void cancelExecute() override;
    // The log-out confirmation: 0 "确定", 1 "取消".
    void alertView(platform::AlertView* alertView, int buttonIndex) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

private:
    void showUser();
    void logOut();
    // After the sign-out (or without one, for a guest): the user views are
    // told; every centre on show then goes back to a login screen.
    static void leaveSignedOut();
    void backToLogin();
    static bool purchasesOn();

    platform::TableView* m_table = nullptr;
    QStringList m_cellNameArray;
    QStringList m_cellDataArray;
    QPointer<VEXOUserRootView> m_userRootView;
    int m_signInControllerState = 0;
    // Sent back to a login screen once the reader it showed signed out.
    bool m_leftSignedOut = false;
    VEXOUserTopUser* m_topUser = nullptr;
    platform::RemoteImageView* m_face = nullptr;
    platform::Label* m_nickName = nullptr;
    platform::Label* m_account = nullptr;
    platform::ImageView* m_badge = nullptr;
    platform::ImageButton* m_vipButton = nullptr;
    platform::ImageButton* m_coinButton = nullptr;
};
