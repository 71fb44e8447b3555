/*
 * The comic home page widget. The constructor builds its header labels, action buttons,
 * description and chapter view, and its first show slides the page in from the right, sends the
 * data request and reads the local shelf and history state. comicHomePageToOrientation lays every
 * child out from VEXOComicHomePageFrames, then moves the overlays that the page laid on the root
 * view, which it finds again by tag. These overlays are the comment list with its mask and the
 * share, rating and ticket panels. Closing slides the page off to the right, and removeView then
 * tells the delegate and deletes the page once. The destructor stops notifications, sends its
 * panels away and cancels both services.
 */
#include "comic/VEXOComicHomePageView.h"

#include "comic/VEXOChapterView.h"
#include "common/VEXOBookshelfRequests.h"
#include "common/VEXOChapterPurchase.h"
#include "common/VEXOCoinRefresh.h"
#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOViewTags.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/Gestures.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "service/VEXOComicBuy_ChapterService.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "state/VEXOAppGlobalData.h"

#include <QPushButton>
#include <QShowEvent>

namespace {

// Panels that other parts of the page lay over the root view.
constexpr int kCommentListTag = 4000000;
// The share and grade values must match the panels' own tags, because layoutOverlays finds those
// panels by them.
constexpr int kCommentMaskTag = 5000008;
constexpr int kCommentMaskButtonTag = 5000009;
constexpr int kSharePanelTag = 999999;
constexpr int kGradePanelTag = 1000014;

// Shared by the page's slide in and out and by the comment list's slide out.
constexpr double kSlideSeconds = 0.35;

// Adopts an already made label, setting its parent, colour and left-centred alignment.
platform::Label* label(platform::Label* made, QWidget* parent, const QColor& colour)
{
    made->setParent(parent);
    made->setTextColor(colour);
    made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return made;
}

// The pressed image is set only when one is named; the ticket, share, rating and comment buttons
// have none.
platform::ImageButton* imageButton(QWidget* parent, const QString& normal, const QString& pressed = QString())
{
    auto* button = new platform::ImageButton(parent);
    button->setBackgroundImageNamed(normal);
    if (!pressed.isEmpty())
        button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
    return button;
}

// Statuses 0 to 2 have text, and any other gives an empty string, so the state label then begins
// with "/" before the theme.
QString serialStateText(int serialStatus)
{
    switch (serialStatus) {
    case 0:
        return QStringLiteral("连载中");
    case 1:
        return QStringLiteral("已完结");
    case 2:
        return QStringLiteral("暂停更新");
    default:
        return QString();
    }
}

bool isPortrait(int orientation)
{
    return VEXOComicHomePageFrames::isPortrait(orientation);
}

} // namespace

// The two services belong to the page, while the purchase and coin refresh are child objects. Each
// finished purchase goes to purchaseAnswered.
VEXOComicHomePageView::VEXOComicHomePageView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_getComicBasicInfoService(std::make_unique<VEXOGetComicBasicInfoService>())
    , m_comicBuy_ChapterService(std::make_unique<VEXOComicBuy_ChapterService>())
    , m_purchase(new VEXOChapterPurchase(this))
    , m_coinRefresh(new VEXOCoinRefresh(this))
{
    setGeometry(frame);
    connect(m_purchase, &VEXOChapterPurchase::finished, this,
        [this](const VEXOChapterPurchase::Outcome& outcome) { purchaseAnswered(int(outcome.result)); });
    buildViews();
    initNotification();
}

// Notifications stop first, then the panels are sent away, both requests are cancelled, and the
// wait view stops calling back into the page before its children are deleted.
VEXOComicHomePageView::~VEXOComicHomePageView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The share, rating and ticket panels leave with the page.
    closeOwnPanels();
    m_getComicBasicInfoService->cancelRequest();
    m_comicBuy_ChapterService->cancelRequest();
    if (m_wartView)
        m_wartView->setDelegate(nullptr);
}

// Creates and styles the views only; their frames come from comicHomePageToOrientation.
void VEXOComicHomePageView::buildViews()
{
    m_background = new platform::ImageView(this);
    m_background->setImageNamed(QStringLiteral("comichomebackground"));
    platform::setTag(m_background, kBackgroundTag);

    m_strip = new platform::ImageView(this);
    m_strip->setImageNamed(QStringLiteral("comicbackground_up2"));
    platform::setTag(m_strip, kStripTag);
    m_coverFrame = new platform::ImageView(this);
    m_coverFrame->setImageNamed(QStringLiteral("imagebtnbackground1"));
    platform::setTag(m_coverFrame, kCoverFrameTag);
    m_comicCover = new platform::RemoteImageView(this);
    m_comicCover->setImageNamed(QStringLiteral("dcoverdefault"));

    m_comicName = label(VEXOGetLabel::getNomalLabel_19(), this, QColor(10, 10, 10));
    const QStringList captions { QStringLiteral("作    者:"), QStringLiteral("总人气:"), QStringLiteral("总吐槽:"),
        QStringLiteral("月    票:"), QStringLiteral("评    价:") };
    // Caption tags run on from kAuthorCaptionTag, and the order here must match the caption frames
    // in comicHomePageToOrientation.
    for (int k = 0; k < captions.size(); ++k) {
        platform::Label* caption = label(VEXOGetLabel::getNomalLabel_14(), this, QColor(115, 115, 115));
        caption->setText(captions.at(k));
        platform::setTag(caption, kAuthorCaptionTag + k);
        m_captions.append(caption);
    }
    const QColor valueColour(148, 148, 148);
    const QColor countColour(102, 140, 1);
    m_authorName = label(VEXOGetLabel::getNomalLabel_14(), this, valueColour);
    m_qingkuangLabel = label(VEXOGetLabel::getNomalLabel_14(), this, valueColour);
    m_renqiLabel = label(VEXOGetLabel::getNomalLabel_14(), this, countColour);
    m_tucaoLabel = label(VEXOGetLabel::getNomalLabel_14(), this, countColour);
    m_yuepiaoLabel = label(VEXOGetLabel::getNomalLabel_14(), this, countColour);
    m_pingLunLabel = label(VEXOGetLabel::getNomalLabel_14(), this, countColour);

    m_readButton = imageButton(this, QStringLiteral("startread"), QStringLiteral("startreadpressed"));
    connect(m_readButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::readComicBtnClick);
    m_addBookShelfButton = imageButton(this, QStringLiteral("addbookshelf"), QStringLiteral("addbookshelfpressed"));
    connect(m_addBookShelfButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::addBookShelfBtnClick);
    m_yuepiaoButton = imageButton(this, QStringLiteral("yuepiao"));
    connect(m_yuepiaoButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::yuePiaoBtnClick);
    m_shareButton = imageButton(this, QStringLiteral("comicshare"));
    connect(m_shareButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::shareComicBtnClick);
    m_gradeButton = imageButton(this, QStringLiteral("comicgrade"));
    connect(m_gradeButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::gradeBtnClick);
    m_pinglunButton = imageButton(this, QStringLiteral("btncommenton"));
    connect(m_pinglunButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::pinglunBtnClick);
    // The share button is hidden when fromAppStore is 1.
    m_shareButton->setVisible(VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() != 1);
    // Names of the current button images, kept in step by setReadButtonImages and
    // setShelfButtonImages.
    m_readButtonImage = QStringLiteral("startread");
    m_shelfButtonImage = QStringLiteral("addbookshelf");

    m_descriptionLabel = label(VEXOGetLabel::getNomalLabel_13(), this, QColor(148, 148, 148));
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_chapterView = new VEXOChapterView(this, this);

    m_detailButton = new platform::ImageButton(this);
    m_detailButton->setTitle(QStringLiteral("展开▼"));
    m_detailButton->setFont(platform::Fonts::helvetica(12));
    m_detailButton->setTitleColor(QColor(102, 140, 1));
    // The detail button shows text in place of an image.
    connect(m_detailButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::detailBtnClick);
}

// Entry -----------------------------------------------------------------

void VEXOComicHomePageView::setComicId(const QString& comicId)
{
    m_comicId = comicId;
}

void VEXOComicHomePageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs the set-up only on the first show, so hiding and showing again sends no second request
    // or slide.
    if (!m_displayed) {
        m_displayed = true;
        firstDisplay();
    }
}

// The set-up of the page's first display, once, after the opener has laid
// it on the root view.
void VEXOComicHomePageView::firstDisplay()
{
    const qreal i = VEXOComicHomePageFrames::inset(m_comicHomeOrientation);
    // The wait view covers the page right of the orientation's inset and stays hidden until
    // needed.
    m_wartView = new VEXOWartView(QRect(int(i), 0, width() - int(i), height()), this);
    m_wartView->setDelegate(this);
    m_wartView->hide();
    beginAnimation();
    // The request goes out first: the local state (with a file write) is
    // read while it travels.
    beginRequestData();
    initBookshelfAndReadHistory();
    auto* right = new platform::SwipeGestureRecognizer(this, platform::SwipeGestureRecognizer::Right);
    // A right swipe closes the page, and a left swipe opens the comment list.
    connect(right, &platform::SwipeGestureRecognizer::swiped, this, &VEXOComicHomePageView::handlePanFrom);
    auto* left = new platform::SwipeGestureRecognizer(this, platform::SwipeGestureRecognizer::Left);
    connect(left, &platform::SwipeGestureRecognizer::swiped, this, &VEXOComicHomePageView::handleSwipeFrom);
}

// Moves in from the right edge of the root view.
void VEXOComicHomePageView::beginAnimation()
{
    const QRect end = geometry();
    // The page starts at the parent's right edge, or just past its own right edge without a
    // parent. qMax keeps the start from falling left of the end: with a parent 1024 wide and an
    // end at x 363, it starts at 1024.
    const int from = parentWidget() ? parentWidget()->width() : end.right() + 1;
    setGeometry(QRect(QPoint(qMax(from, end.x()), end.y()), end.size()));
    platform::animate(this, kSlideSeconds, platform::Curve::EaseInOut,
        [this, end](platform::Animator& a) { a.geometry(this, end); });
}

// Layout ------------------------------------------------------------------

void VEXOComicHomePageView::comicHomePageToOrientation(int orientation)
{
    m_comicHomeOrientation = orientation;
    // Frames are computed from the page's current size, so the page must already be resized for
    // the new orientation.
    const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(size(), orientation);
    m_background->setGeometry(f.background.toRect());
    m_strip->setGeometry(f.strip.toRect());
    m_coverFrame->setGeometry(f.coverFrame.toRect());
    m_comicCover->setGeometry(f.cover.toRect());
    m_comicName->setGeometry(f.name.toRect());
    const QList<QRectF> captions { f.authorCaption, f.popularityCaption, f.tucaoCaption, f.ticketCaption,
        f.gradeCaption };
    for (int k = 0; k < m_captions.size(); ++k)
        m_captions.at(k)->setGeometry(captions.at(k).toRect());
    m_authorName->setGeometry(f.author.toRect());
    m_qingkuangLabel->setGeometry(f.state.toRect());
    // The state label is widened from its base frame, so it is fitted again after that frame is
    // set.
    fitStateLabel();
    m_renqiLabel->setGeometry(f.popularity.toRect());
    m_tucaoLabel->setGeometry(f.tucao.toRect());
    m_yuepiaoLabel->setGeometry(f.ticket.toRect());
    m_pingLunLabel->setGeometry(f.grade.toRect());
    m_readButton->setGeometry(f.readButton.toRect());
    m_addBookShelfButton->setGeometry(f.shelfButton.toRect());
    m_yuepiaoButton->setGeometry(f.ticketButton.toRect());
    m_shareButton->setGeometry(f.shareButton.toRect());
    m_gradeButton->setGeometry(f.gradeButton.toRect());
    m_pinglunButton->setGeometry(f.commentButton.toRect());
    // Detail type 1 takes the description and chapter frames from the frame set; any other type is
    // placed by orientationView.
    if (m_comicHomeDetailType == 1) {
        m_descriptionLabel->setGeometry(f.description.toRect());
        m_detailButton->setGeometry(f.descriptionButton.toRect());
        m_chapterView->setGeometry(f.chapterTable.toRect());
    } else {
        orientationView();
    }
    m_chapterView->chapterViewToOrientation(orientation);
    layoutOverlays();
    // The wait view is laid out only while it is shown.
    if (m_wartView && m_wartView->isVisible()) {
        m_wartView->setGeometry(f.waitView.toRect());
        m_wartView->wartViewToOrientation(orientation);
    }
}

QWidget* VEXOComicHomePageView::rootView() const
{
    // The root screen's view when one exists, else the page's parent; panels and masks are laid on
    // it.
    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        return root->view();
    return parentWidget();
}

// The panels this page laid over the root view follow the turn.
void VEXOComicHomePageView::layoutOverlays()
{
    QWidget* root = rootView();
    if (!root)
        return;
    const bool portrait = isPortrait(m_comicHomeOrientation);
    const QSize screen = portrait ? QSize(768, 1024) : QSize(1024, 768);
    if (QWidget* list = platform::viewWithTag(root, kCommentListTag)) {
        // Same frames the list was opened with in pinglunBtnClick.
        list->setGeometry(portrait ? QRect(42, 0, 726, height()) : QRect(298, 0, width() + 65, height()));
        if (auto* commentary = qobject_cast<VEXOCommentaryView*>(list))
            commentary->commentaryViewOrientation(m_comicHomeOrientation);
    }
    if (QWidget* mask = platform::viewWithTag(root, kCommentMaskTag)) {
        mask->setGeometry(QRect(QPoint(0, 0), screen));
        // The mask's tap button covers the whole mask, so it is resized with it.
        if (QWidget* button = platform::viewWithTag(mask, kCommentMaskButtonTag))
            button->setGeometry(QRect(QPoint(0, 0), screen));
    }
    // The share panel and the rating or ticket panel stand where the last
    // rating or ticket panel put them.
    const QRect panel = portrait ? QRect(84, 362, 600, 300)
                                 : QRect(212, m_comicYuePiaoOrGradeType == 1 ? 234 : 54, 600, 300);
    for (int tag : { kSharePanelTag, kGradePanelTag }) {
        if (QWidget* view = platform::viewWithTag(root, tag))
            view->setGeometry(panel);
    }
}

void VEXOComicHomePageView::refreshHeadInf()
{
    if (!m_comicInfoDTO)
        return;
    const VEXOComicInfoDTO& comic = *m_comicInfoDTO;
    // The default cover stays until the remote image loads.
    m_comicCover->setImageUrl(comic.coverUrl(), QStringLiteral("dcoverdefault"));
    m_comicName->setText(comic.name());
    m_authorName->setText(comic.authorName());
    m_qingkuangLabel->setText(serialStateText(comic.serialStatus()) + QStringLiteral("/") + comic.theme());
    fitStateLabel();
    m_renqiLabel->setText(VEXOCountText::headerCount(comic.clickTotal()));
    m_tucaoLabel->setText(VEXOCountText::headerEdgeCount(comic.tucaoTotal()));
    m_yuepiaoLabel->setText(VEXOCountText::headerCount(comic.ticketTotal()));
    m_pingLunLabel->setText(VEXOCountText::headerEdgeCount(comic.commentTotal()));
    refreshClosePreview();
}

// The state and themes may be longer than their 90 points: the label then
// takes the free room to its right rather than cutting the themes.
void VEXOComicHomePageView::fitStateLabel()
{
    const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation);
    // Room runs to 13 points short of the page's right edge in portrait, and to 4 points short of
    // the comment button in landscape.
    const qreal room = isPortrait(m_comicHomeOrientation) ? width() - f.state.x() - 13
                                                          : f.commentButton.x() - f.state.x() - 4;
    const int needed = m_qingkuangLabel->fontMetrics().horizontalAdvance(m_qingkuangLabel->text()) + 2;
    QRect frame = f.state.toRect();
    // qBound keeps the base width as the floor and the room as the ceiling, with the ceiling never
    // below the floor. With width 90 and room 200, text needing 150 gets 150 and text needing 60
    // gets 90; with room 80, the width is always 90.
    frame.setWidth(int(qBound(f.state.width(), qreal(needed), qMax(f.state.width(), room))));
    m_qingkuangLabel->setGeometry(frame);
}

void VEXOComicHomePageView::setReadButtonImages(bool continueRead)
{
    const QString normal = continueRead ? QStringLiteral("comichomecontinueread") : QStringLiteral("startread");
    m_readButtonImage = normal;
    // The file names come from the base name: "comichomecontinueread" gives
    // "comichomecontinueread.png" and "comichomecontinuereadpressed.png".
    m_readButton->setBackgroundImageNamed(normal + QStringLiteral(".png"));
    m_readButton->setBackgroundImageNamed(normal + QStringLiteral("pressed.png"),
        platform::ImageButton::State::Highlighted);
}

void VEXOComicHomePageView::setShelfButtonImages(bool onShelf)
{
    const QString normal = onShelf ? QStringLiteral("alreadyaddbookshelf") : QStringLiteral("addbookshelf");
    m_shelfButtonImage = normal;
    // Same naming as the read button: base name plus ".png", and plus "pressed.png" for the
    // pressed state.
    m_addBookShelfButton->setBackgroundImageNamed(normal + QStringLiteral(".png"));
    m_addBookShelfButton->setBackgroundImageNamed(normal + QStringLiteral("pressed.png"),
        platform::ImageButton::State::Highlighted);
}

// Motion ------------------------------------------------------------------

void VEXOComicHomePageView::handlePanFrom()
{
    deleteViewBtnClick();
}

void VEXOComicHomePageView::handleSwipeFrom()
{
    pinglunBtnClick();
}

void VEXOComicHomePageView::deleteViewBtnClick()
{
    // A second swipe during the slide-out changes nothing.
    if (m_closing)
        return;
    // Set before the animation and never reset, so the page closes at most once.
    m_closing = true;
    const bool portrait = isPortrait(m_comicHomeOrientation);
    // The end frame starts at the screen's width, 768 or 1024, so the page ends wholly off-screen.
    const QRect end(portrait ? 768 : 1024, 0, portrait ? 475 : 661, portrait ? 1024 : 768);
    platform::animate(this, kSlideSeconds, platform::Curve::Linear,
        [this, end](platform::Animator& a) { a.geometry(this, end); },
        [this](bool) { removeView(); });
}

void VEXOComicHomePageView::removeView()
{
    if (m_removed)
        return;
    // A guard so that a second call neither notifies the delegate again nor deletes twice.
    m_removed = true;
    // The delegate may delete the page during the call, so the guard pointer decides whether
    // deleteLater is still needed.
    QPointer<VEXOComicHomePageView> self(this);
    if (VEXOComicHomePageViewDelegate* delegate = m_delegate.get())
        delegate->removeComicHomePage(this);
    if (self)
        self->deleteLater();
}

// Action buttons ----------------------------------------------------------

void VEXOComicHomePageView::pinglunBtnClick()
{
    QWidget* root = rootView();
    // Only one comment list at a time, and only once comic data exists.
    if (!root || !m_comicDTO || platform::viewWithTag(root, kCommentListTag))
        return;
    const bool portrait = isPortrait(m_comicHomeOrientation);
    const QSize screen = portrait ? QSize(768, 1024) : QSize(1024, 768);
    // A black mask at 0.6 alpha covers the screen. Its transparent, borderless button catches
    // every tap on it and sends the list away through mengbanBtnClick.
    auto* mask = new QWidget(root);
    mask->setGeometry(QRect(QPoint(0, 0), screen));
    platform::setBackgroundColor(mask, Qt::black);
    platform::setAlpha(mask, 0.6);
    platform::setTag(mask, kCommentMaskTag);
    auto* maskButton = new QPushButton(mask);
    maskButton->setFlat(true);
    maskButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    maskButton->setGeometry(mask->rect());
    platform::setTag(maskButton, kCommentMaskButtonTag);
    connect(maskButton, &QAbstractButton::clicked, this, &VEXOComicHomePageView::mengbanBtnClick);
    mask->show();

    const QRect frame = portrait ? QRect(42, 0, 726, height()) : QRect(298, 0, width() + 65, height());
    auto* list = new VEXOCommentaryView(frame, *m_comicDTO, root);
    // The list loads its content before it is oriented and shown over the mask.
    list->loadView();
    list->commentaryViewOrientation(m_comicHomeOrientation);
    platform::setTag(list, kCommentListTag);
    list->setDelegate(this);
    list->show();
    list->raise();
}

void VEXOComicHomePageView::mengbanBtnClick()
{
    QWidget* root = rootView();
    auto* list = root ? qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root, kCommentListTag)) : nullptr;
    if (!list)
        return;
    const bool portrait = isPortrait(m_comicHomeOrientation);
    // The list slides to the screen's right edge, and the mask is handed over with it.
    list->slideOut(QRect(portrait ? 768 : 1024, 0, width(), height()), kSlideSeconds,
        platform::viewWithTag(root, kCommentMaskTag));
}

void VEXOComicHomePageView::removeCommentaryView(VEXOCommentaryView*)
{
    QWidget* root = rootView();
    // Held weakly so that the fade's end block skips a mask already deleted.
    QPointer<QWidget> mask = root ? platform::viewWithTag(root, kCommentMaskTag) : nullptr;
    if (!mask)
        return;
    // The mask leaves with the list: a second list opened meanwhile gets a new one.
    platform::setTag(mask, 0);
    // The mask fades out over 0.15 s and is then hidden and deleted.
    platform::animate(mask, 0.15, platform::Curve::Linear, [mask](platform::Animator& a) { a.alpha(mask, 0); },
        [mask](bool) {
            if (mask) {
                mask->hide();
                mask->deleteLater();
            }
        });
}


