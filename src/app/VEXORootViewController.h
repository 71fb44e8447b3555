#pragma once

#include "account/VEXOSettingView.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOUserRootView.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "common/VEXOFatherView.h"
#include "app/VEXORightImageGengXinBtn.h"
#include "app/WelcomeViewController.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadView.h"
#include "model/VEXOBookShelf.h"
#include "platform/AlertView.h"

#include <QPointer>

#include <functional>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QAbstractButton;

namespace platform {
class BrightnessVeil;
class ImageView;
class Label;
}
class VEXODockView;

// The window's root for the whole run: the background picture, the dock on
// the left, the content panel in which one of the five main screens shows,
// the dimming mask with the settings panel, the user panel or the theme
// strip over it, the brightness veil, comic pages slid in from the right
// and, at the first start, the welcome pager. It switches main screens and
// panels by dock tag, keeps the dock badges and lays everything out again
// when the device turns.
class VEXORootViewController : public QWidget,
                               public VEXORootScreen,
                               public VEXOFatherViewDelegate,
                               public VEXOComicHomePageViewDelegate,
                               public vexouserRootViewDelegate,
                               public VEXOSettingViewDelegate,
                               public VEXOThemeSkinDelegate,
                               public WelcomeViewProtocol,
                               public VEXORightImageGengXinBtnDelegate,
                               public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaskTag = VEXOViewTag::kMask;
    static constexpr int kMaskButtonTag = VEXOViewTag::kMaskButton;
    static constexpr int kContentBackgroundTag = VEXOViewTag::kContentBackground;
    static constexpr int kComicPageTag = VEXOViewTag::kComicPage;
    static constexpr int kDownloadDetailTag = VEXOViewTag::kDownloadDetail;
    static constexpr int kWelcomeTag = 4733801;
    static constexpr int kUpdateStripFirstTag = 7000;

    explicit VEXORootViewController(QWidget* parent = nullptr);
    ~VEXORootViewController() override;

    // The root's view is the widget itself.
    QWidget* view() override { return this; }
    int interfaceOrientation() const override;

    // Switches to a main screen (100 to 107) or opens a panel: 108
    // settings, 109 user panel, 110 theme strip, 111 and 112 the user panel
    // at its VIP or coin purchase. A tap on the entry on show changes nothing.
    void btnSwitchView(int tag) override;
    // The dock's action: 109 first resets the user's jump fields and saves
    // the user; every tag but 108 and 110 closes an open comic page and
    // download detail panel first.
    void switchView(QAbstractButton* button);
    void removeComicDetailAndDownloadDeitail();

    // Set before the comic page opens the user panel: closing the panel
    // then reloads the open comic page.
    bool isRefurbish() const override { return m_isRefurbish; }
    void setIsRefurbish(bool on) override { m_isRefurbish = on; }
    bool isTouchIn() const { return m_isTouchIn; }
    bool isSkinOut() const { return m_isSkinOut; }

    // The brightness veil: hidden; the brightness screen colours and shows it.
    platform::BrightnessVeil* brightnessVeil() const { return m_adjustLuminanceView; }
    QWidget* adjustLuminanceView() const override;

    // Presents a full-screen screen (the reader) over everything; the root
    // keeps it until it removes itself.
    void presentViewController(QWidget* screen, bool animated) override;
    // Removes a presented screen (deleted later) and lays the root out again.
    void dismissViewController(QWidget* screen, bool animated) override;

    // Slides the dock and the content panel aside for a comic page, and back.
    void touchInFrame();
    void touchOutFrame();

    // VEXOFatherViewDelegate
    void fatherToucuInView() override { touchInFrame(); }
    void fatherToucuOutView() override { touchOutFrame(); }
    // VEXOComicHomePageViewDelegate (comic pages the root opened itself)
    void removeComicHomePage(QWidget* comicHomePage) override;
    // vexouserRootViewDelegate
    void cancleButton() override;
    // VEXOSettingViewDelegate
    void cancelSetting() override;
    // VEXOThemeSkinDelegate
    void respaceImageView(const QString& name) override;
    void respaceZiDingYiImageView(const QString& fileName) override;
    void updateBackground() override;
    // WelcomeViewProtocol
    void showHomePage(WelcomeViewController* welcomeView) override;
    // VEXORightImageGengXinBtnDelegate
    void touchBtnImage(const VEXOBookShelf& bookShelf) override;
    // platform::AlertViewDelegate: index 0 signs the user out.
    void alertView(platform::AlertView* alertView, int buttonIndex) override;

    // Shows a background by name: "one" to "four" the built-in pictures,
    // any other name a wallpaper file; stores the choice.
    void updateBackground(const QString& name);
    void updateZiDiYingBackground(const QString& name);
    // Stores the person's choice of background off the main thread and
    // calls `show` once it is stored. When it cannot be stored the person is
    // told and the background shown stays the one chosen before. Of choices
    // made before the answer, the last one alone is shown or told.
    void keepBackgroundChoice(const QString& name, std::function<void()> show);

    // The update strip: three updated-comic buttons (tags 7000 to 7002).
    void initRighGengXinImage();
    void rightGengXinEvaluate(const QList<VEXOBookShelf>& updated);

    // Lays everything out for the orientation in one animation.
    void animationRotationToOrientation(int orientation, double seconds);
    void rootViewControllerToOrientation();
    // The purchases-off flag changed after the dock was laid out (the
    // version answer at start): the dock shows or hides its boys' love and
    // search entries at once, not only at the next turn.
    void purchasesFlagChanged();

    // Parts, for the screens that work with the root and for tests.
    VEXODockView* dockView() const { return m_dockView; }
    QWidget* rootView() const { return m_rootView; }
    QRect viewFrame() const { return m_viewFrame; }
    QWidget* mengbanView() const { return m_mengbanView; }
    platform::ImageView* backgroundImageView() const { return m_backgroundImageView; }
    platform::Label* downloadLabel() const { return m_downloadLabel; }
    platform::Label* bookshelfLabel() const { return m_bookshelfLabel; }
    VEXORecommentView* recommentView() const { return m_recommentView; }
    VEXOSortView* sortView() const { return m_sortView; }
    VEXOBookshelfView* bookshelfView() const { return m_bookshelfView; }
    VEXODownloadView* downloadView() const { return m_downloadView; }
    VEXOSearchView* searchView() const { return m_searchView; }
    VEXOSettingView* settingView() const { return m_settingView; }
    VEXOUserRootView* userRootView() const { return m_userRootView; }
    VEXOThemeSkin* themeSkin() const { return m_themeSkin; }
    WelcomeViewController* welcomeView() const;
    int buttonCount() const { return m_buttonCount; }
    int switchViewType() const { return m_switchViewType; }
    // The picture file the background shows now.
    QString backgroundPicture() const { return m_backgroundPicture; }

private:
    void buildMask();
    void downloadUpdate(const QVariantMap& userInfo);
    void bookshelfUpdate();
    void hiddenMengBan();
    void hiddenMengBanSkin();
    void showMask(double seconds, bool linear);
    void openUserPanel();
    void chooseMainScreen(int tag);
    QWidget* mainScreen(int tag) const;
    void layoutMainScreen(int tag, int orientation);
    void fadeInBackground();
    void initWelcomeView();
    QList<VEXOBookShelf> updatedShelfEntries();
    static void removeFromSuperview(QWidget* view);

    VEXODockView* m_dockView = nullptr;
    QWidget* m_rootView = nullptr;
    platform::ImageView* m_contentBackground = nullptr;
    QRect m_viewFrame;
    QPointer<VEXORecommentView> m_recommentView;
    QPointer<VEXOSortView> m_sortView;
    QPointer<VEXOBookshelfView> m_bookshelfView;
    QPointer<VEXODownloadView> m_downloadView;
    QPointer<VEXOSearchView> m_searchView;
    int m_buttonCount = 1;
    QPointer<VEXOSettingView> m_settingView;
    QPointer<VEXOUserRootView> m_userRootView;
    QPointer<VEXOThemeSkin> m_themeSkin;
    int m_switchViewType = 0;
    // A panel that lay on the mask when the user panel was opened over it
    // (the compose or ticket panel's sign-in jump), and the mask's alpha
    // then: closing the user panel gives that panel its mask back.
    QPointer<QWidget> m_panelUnderUserPanel;
    qreal m_maskAlphaUnderUserPanel = 0;
    QWidget* m_mengbanView = nullptr;
    QAbstractButton* m_mengbanButton = nullptr;
    platform::BrightnessVeil* m_adjustLuminanceView = nullptr;
    platform::ImageView* m_backgroundImageView = nullptr;
    QString m_backgroundPicture;
    // The name of the background shown, and the number of the last choice
    // of background sent to be stored.
    QString m_shownBackground;
    quint64 m_backgroundChoice = 0;
    int m_backCount = 0;
    platform::Label* m_downloadLabel = nullptr;
    platform::Label* m_bookshelfLabel = nullptr;
    bool m_isRefurbish = false;
    bool m_isTouchIn = false;
    bool m_isSkinOut = false;
};
