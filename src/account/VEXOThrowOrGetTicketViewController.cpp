/*
 * Builds the monthly-ticket records screen. The constructor makes the two tabs and the green
 * underline. viewDidLoad adds the background, the title bar and a two-page paging area, with the
 * received list on page 0 and the cast list on page 1. A tap, a swipe that comes to rest on a
 * page, and each appearance all go through selectTab: it scrolls to the page, turns both titles
 * black and the chosen one green, asks that page's list for its first page and slides the
 * underline. selectTab does nothing until viewDidLoad has made the paging area.
 */
#include "account/VEXOThrowOrGetTicketViewController.h"

#include "account/VEXOGetTicketLogView.h"
#include "account/VEXOThrowTicketLogView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewStyle.h"

namespace {

constexpr int kPageHeight = 522;
const QColor kSelectedTitle(102, 140, 1);

platform::ImageButton* makeTab(QWidget* parent, const QString& title, const QRect& frame)
{
    auto* button = new platform::ImageButton(parent);
    button->setGeometry(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::black);
    button->setBackgroundImageNamed(QStringLiteral("buttonback"));
    button->setBackgroundImageNamed(QStringLiteral("buttonback_pressed"), platform::ImageButton::State::Highlighted);
    return button;
}

} // namespace

VEXOThrowOrGetTicketViewController::VEXOThrowOrGetTicketViewController()
{
    platform::setBackgroundColor(this, QColor(245, 245, 245));
    // Two tabs of half the width each (269.5 points, on whole pixels here),
    // the second beside the first.
    m_getTicketBtn = makeTab(this, QStringLiteral("获得月票记录"), QRect(0, 50, 270, 50));
    // The second tab starts where the first ends: x = 0 + 270 = 270 and width = 539 − 270 = 269,
    // so the pair spans the full page width.
    m_throwTicketBtn = makeTab(this, QStringLiteral("投月票记录"),
        QRect(m_getTicketBtn->x() + m_getTicketBtn->width(), 50, kPageWidth - m_getTicketBtn->width(), 50));
    connect(m_getTicketBtn, &QAbstractButton::clicked, this, [this] { getTicketBtnClick(m_getTicketBtn); });
    connect(m_throwTicketBtn, &QAbstractButton::clicked, this, [this] { throwTicketBtnClick(m_throwTicketBtn); });
    m_greenLineImage = new platform::ImageView(this);
    m_greenLineImage->setImageNamed(QStringLiteral("greenline"));
    // The line covers the last two pixel rows of the first tab: bottom() of QRect(0, 50, 270, 50)
    // is 99, so y = 99 + 1 − 2 = 98.
    m_greenLineImage->setGeometry(m_getTicketBtn->x(), m_getTicketBtn->geometry().bottom() + 1 - 2,
        m_getTicketBtn->width(), 2);
}

VEXOThrowOrGetTicketViewController::~VEXOThrowOrGetTicketViewController() = default;

void VEXOThrowOrGetTicketViewController::viewDidLoad()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground"));
    // Lowered so it lies behind the tabs and the underline made in the constructor.
    background->setGeometry(0, 0, 539, 622);
    background->lower();
    auto* band = new platform::ImageView(background);
    band->setImageNamed(QStringLiteral("userupbackground"));
    band->setGeometry(0, 0, 539, 50);

    m_topUser = new VEXOUserTopUser(QRect(0, 0, 539, 45), this);
    m_topUser->titleLabel()->setText(QStringLiteral("月票记录"));
    m_topUser->titleLabel()->show();
    m_topUser->backButton()->setTitle(QStringLiteral("返回"));
    m_topUser->cancelButton()->hide();
    m_topUser->setDelegate(this);

    m_userTicketScrollView = new platform::ScrollView(this);
    // Placed just below the tabs, which span y 50 to 99. The content is two pages wide (2 × 539 =
    // 1078), one list a page.
    m_userTicketScrollView->setGeometry(0, 100, kPageWidth, kPageHeight);
    m_userTicketScrollView->setContentSize(QSizeF(kPageWidth * 2, kPageHeight));
    m_userTicketScrollView->setShowsHorizontalScrollIndicator(false);
    m_userTicketScrollView->setShowsVerticalScrollIndicator(false);
    m_userTicketScrollView->setPagingEnabled(true);
    m_userTicketScrollView->setBounces(false);
    m_userTicketScrollView->setAlwaysBounceHorizontal(true);
    m_userTicketScrollView->setDelegate(this);

    m_getTicketLogView = new VEXOGetTicketLogView(QRect(0, 0, kPageWidth, kPageHeight),
        m_userTicketScrollView->contentView());
    m_throwTicketLogView = new VEXOThrowTicketLogView(QRect(kPageWidth, 0, kPageWidth, kPageHeight),
        m_userTicketScrollView->contentView());
    // The paging area and the lists were added after the underline, so raising it keeps the line
    // visible above them.
    m_greenLineImage->raise();
}

void VEXOThrowOrGetTicketViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // Each appearance reselects the received tab. Its list sends a request only if no first page
    // has arrived yet or a pull-down has reset it.
    getTicketBtnClick(m_getTicketBtn);
}

void VEXOThrowOrGetTicketViewController::getTicketBtnClick(platform::ImageButton* button)
{
    selectTab(button, 0);
}

void VEXOThrowOrGetTicketViewController::throwTicketBtnClick(platform::ImageButton* button)
{
    selectTab(button, 1);
}

void VEXOThrowOrGetTicketViewController::selectTab(platform::ImageButton* button, int page)
{
    if (!m_userTicketScrollView)
        return;
    // Page 1 scrolls to x = 539. The rect has the area's own size, so exactly one page shows.
    m_userTicketScrollView->scrollRectToVisible(
        QRectF(QPointF(page * kPageWidth, 0), QSizeF(m_userTicketScrollView->size())), true);
    initBtnBackground();
    button->setTitleColor(kSelectedTitle);
    // The list ignores this while any of its loads runs, and also once its first page has been
    // asked for.
    if (page == 0)
        m_getTicketLogView->beginRequestGetTicketData();
    else
        m_throwTicketLogView->beginRequestThrowTicketData();
    animationGreenLine(button);
}

void VEXOThrowOrGetTicketViewController::initBtnBackground()
{
    m_getTicketBtn->setTitleColor(Qt::black);
    m_throwTicketBtn->setTitleColor(Qt::black);
}

void VEXOThrowOrGetTicketViewController::animationGreenLine(platform::ImageButton* button)
{
    // Only x changes: the line keeps its y, its 270-pixel width and its height, and moves to x 0
    // or 270.
    const QRect end(button->x(), m_greenLineImage->y(), m_greenLineImage->width(), m_greenLineImage->height());
    platform::animate(m_greenLineImage, 0.5, platform::Curve::Linear,
        [this, end](platform::Animator& a) { a.geometry(m_greenLineImage, end); });
}

void VEXOThrowOrGetTicketViewController::scrollViewDidEndDecelerating(platform::ScrollView* scrollView)
{
    const qreal x = scrollView->contentOffset().x();
    // Exact comparisons: with paging on, a rest lands on 0 or 539, and any other offset selects no
    // tab.
    if (x == 0)
        getTicketBtnClick(m_getTicketBtn);
    else if (x == kPageWidth)
        throwTicketBtnClick(m_throwTicketBtn);
}

void VEXOThrowOrGetTicketViewController::backLastpage()
{
    // Without a navigation controller the tap does nothing.
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
