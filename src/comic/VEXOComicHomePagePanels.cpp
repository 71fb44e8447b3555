// The comic page's share, rating and ticket panels: they rise from below
// the screen over the root screen's dimming mask and slide down again.

#include "comic/VEXOComicHomePageView.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOViewTags.h"
#include "platform/Animation.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"

namespace {

// Tags by which the panels are found again on the root view. A panel already carrying its tag
// blocks a second one, so each kind is open at most once, and the page view's layoutOverlays uses
// the same two values to move them after a turn.
constexpr int kSharePanelTag = 999999;
constexpr int kGradePanelTag = 1000014;
// The mask is brought to this alpha in the same animation that raises the panel.
constexpr double kMaskAlpha = 0.7;

bool isPortrait(int orientation)
{
    return VEXOComicHomePageFrames::isPortrait(orientation);
}

// Fixed screen sizes, chosen by orientation only and never read from the window.
QSize screenSize(int orientation)
{
    return isPortrait(orientation) ? QSize(768, 1024) : QSize(1024, 768);
}

// Just below the screen, centred.
QRect startFrame(int orientation)
{
    const QSize s = screenSize(orientation);
    // Centred 600x300 frame just below the bottom edge: portrait gives (84, 1024), landscape (212,
    // 768). The shown frames use the same x, so the panel moves straight up.
    return QRect((s.width() - 600) / 2, s.height(), 600, 300);
}

// The root screen's mask, shown and in front, for a panel to rise over.
QWidget* raiseMask(QWidget* root)
{
    // Returns null when the root has no mask, and callers then animate the panel alone.
    QWidget* mask = platform::viewWithTag(root, VEXOViewTag::kMask);
    if (mask) {
        mask->show();
        mask->raise();
    }
    return mask;
}

} // namespace

// Stops when there is no root or comic, or when a share panel is already open. It then builds the
// panel below the screen and raises it, with the mask fading in, over 0.25 s.
void VEXOComicHomePageView::shareComicBtnClick()
{
    QWidget* root = rootView();
    if (!root || !m_comicDTO || platform::viewWithTag(root, kSharePanelTag))
        return;
    QWidget* mask = raiseMask(root);
    createRootCommentOrShare(VEXORootCommentOrShareView::Share);
    // Looked up again by tag because createRootCommentOrShare returns nothing and can stop early.
    QWidget* panel = platform::viewWithTag(root, kSharePanelTag);
    if (!panel)
        return;
    // Portrait y 362 with height 300 centres the panel on 1024, and landscape puts it at y 54.
    const QRect shown = isPortrait(m_comicHomeOrientation) ? QRect(84, 362, 600, 300) : QRect(212, 54, 600, 300);
    panel->raise();
    // The mask is held weakly, so a mask deleted before the animation block runs is skipped rather
    // than touched.
    QPointer<QWidget> fade(mask);
    platform::animate(panel, 0.25, platform::Curve::EaseInOut, [panel, shown, fade](platform::Animator& a) {
        if (fade)
            a.alpha(fade, kMaskAlpha);
        a.geometry(panel, shown);
    });
}

void VEXOComicHomePageView::createRootCommentOrShare(int viewType)
{
    QWidget* root = rootView();
    if (!root || !m_comicDTO)
        return;
    // Parented to the root view, not the page, so the panel lies over the whole screen. It starts
    // off-screen at startFrame until a caller animates it.
    auto* panel = new VEXORootCommentOrShareView(startFrame(m_comicHomeOrientation), viewType, *m_comicDTO, root);
    platform::setTag(panel, kSharePanelTag);
    panel->setDelegate(this);
    panel->show();
}

void VEXOComicHomePageView::removeRootCommentOrShareView()
{
    QWidget* root = rootView();
    auto* panel = root ? qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(root, kSharePanelTag)) : nullptr;
    if (!panel)
        return;
    // Slides back to the off-screen start frame over 0.35 s and hands over the mask. A missing
    // panel, or a view with this tag of another class, changes nothing.
    panel->slideAway(startFrame(m_comicHomeOrientation), 0.35, platform::viewWithTag(root, VEXOViewTag::kMask));
}

void VEXOComicHomePageView::gradeBtnClick()
{
    // Both panels need a signed-in user; otherwise the user panel is opened instead.
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        signInJump();
        return;
    }
    createYuePiaoOrGradeView(VEXOYuePiaoOrGradeView::Grade);
}

void VEXOComicHomePageView::yuePiaoBtnClick()
{
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        signInJump();
        return;
    }
    createYuePiaoOrGradeView(VEXOYuePiaoOrGradeView::Tickets);
}

// Shared by the rating and ticket buttons. Only one such panel exists at a time, whichever kind it
// is.
void VEXOComicHomePageView::createYuePiaoOrGradeView(int yuePiaoOrGrade)
{
    QWidget* root = rootView();
    if (!root || !m_comicDTO || platform::viewWithTag(root, kGradePanelTag))
        return;
    const bool grade = yuePiaoOrGrade == VEXOYuePiaoOrGradeView::Grade;
    // Recorded so that layoutOverlays, after a turn, places the panels at the height this kind
    // uses in landscape.
    m_comicYuePiaoOrGradeType = grade ? 1 : 0;
    QWidget* mask = raiseMask(root);
    auto* panel = new VEXOYuePiaoOrGradeView(startFrame(m_comicHomeOrientation), yuePiaoOrGrade, *m_comicDTO, root);
    platform::setTag(panel, kGradePanelTag);
    panel->setDelegate(this);
    panel->show();
    panel->raise();
    const QRect shown = isPortrait(m_comicHomeOrientation) ? QRect(84, 362, 600, 300)
                                                           : QRect(212, grade ? 234 : 54, 600, 300);
    QPointer<QWidget> fade(mask);
    platform::animate(panel, 0.35, platform::Curve::EaseInOut, [panel, shown, fade](platform::Animator& a) {
        if (fade)
            a.alpha(fade, kMaskAlpha);
        a.geometry(panel, shown);
    });
}

void VEXOComicHomePageView::removeYuePiaoOrGradeView(VEXOYuePiaoOrGradeView* view)
{
    QWidget* root = rootView();
    if (!view || !root)
        return;
    // Same slide as the share panel, but over 0.4 s.
    view->slideAway(startFrame(m_comicHomeOrientation), 0.4, platform::viewWithTag(root, VEXOViewTag::kMask));
}

// Called as the page goes: its panels go too. The page's own parent is the
// view they lie on.
void VEXOComicHomePageView::closeOwnPanels()
{
    QWidget* root = parentWidget();
    if (!root)
        return;
    // Both panels get the same mask and slide at once, 0.35 s and 0.4 s.
    QWidget* mask = platform::viewWithTag(root, VEXOViewTag::kMask);
    if (auto* share = qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(root, kSharePanelTag)))
        share->slideAway(startFrame(m_comicHomeOrientation), 0.35, mask);
    if (auto* grade = qobject_cast<VEXOYuePiaoOrGradeView*>(platform::viewWithTag(root, kGradePanelTag)))
        grade->slideAway(startFrame(m_comicHomeOrientation), 0.4, mask);
}
