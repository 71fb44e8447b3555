/*
 * Pages through the welcome pictures in a horizontally paging scroll view. The constructor makes
 * the page views and gives them tags counted up from kFirstPageTag. layoutPages then sizes the
 * content to kPageCount widths and sets each page's picture for the orientation. After a turn,
 * welcomeToOrientation reads the page on show, lays out again and scrolls back to that page.
 */
#include "app/WelcomeViewController.h"

#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ScrollView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

WelcomeViewController::WelcomeViewController(const QRect& frame, int orientation, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, platform::rgb(245, 245, 245));

    m_scroll = new platform::ScrollView(this);
    m_scroll->setPagingEnabled(true);
    m_scroll->setShowsHorizontalScrollIndicator(false);
    m_scroll->setShowsVerticalScrollIndicator(false);

    QWidget* content = m_scroll->contentView();
    // The first kPageCount - 1 pages are plain pictures. The last page is a button, so it alone
    // reacts to a tap.
    for (int i = 0; i < kPageCount - 1; ++i) {
        auto* page = new platform::ImageView(content);
        platform::setTag(page, kFirstPageTag + i);
        m_pictures.append(page);
    }
    m_lastPage = new platform::ImageButton(content);
    platform::setTag(m_lastPage, kFirstPageTag + kPageCount - 1);
    connect(m_lastPage, &QAbstractButton::clicked, this, [this] { deleteWelcomeView(); });

    layoutPages(orientation);
}

QString WelcomeViewController::pictureName(int page, int orientation)
{
    // Pages are numbered from 0. For example, page 2 in portrait gives "uprightwelcome2" and page
    // 4 otherwise gives "welcome4".
    return (platform::isPortrait(orientation) ? QStringLiteral("uprightwelcome%1") : QStringLiteral("welcome%1"))
        .arg(page);
}

int WelcomeViewController::currentPage() const
{
    const int w = m_scroll->width();
    // The result is truncated, so an offset of 750 at width 320 gives page 2. A zero width gives
    // page 0 instead of dividing by zero.
    return w > 0 ? int(m_scroll->contentOffset().x() / w) : 0;
}

void WelcomeViewController::layoutPages(int orientation)
{
    const int w = width();
    const int h = height();
    m_scroll->setGeometry(0, 0, w, h);
    m_scroll->setContentSize(QSizeF(kPageCount * w, h));

    m_names.clear();
    for (int i = 0; i < kPageCount; ++i) {
        const QString name = pictureName(i, orientation);
        m_names.append(name);
        if (i < kPageCount - 1) {
            m_pictures.at(i)->setGeometry(i * w, 0, w, h);
            m_pictures.at(i)->setImageNamed(name);
        } else {
            m_lastPage->setGeometry(i * w, 0, w, h);
            m_lastPage->setBackgroundImageNamed(name);
            // The highlighted state gets the same picture, so a press does not change the last
            // page's look.
            m_lastPage->setBackgroundImageNamed(name, platform::ImageButton::State::Highlighted);
        }
    }
}

void WelcomeViewController::welcomeToOrientation(int orientation)
{
    // The page on show, by the width before the turn.
    const int page = currentPage();
    // The page is read first because layoutPages resizes the scroll view to the new width. For
    // example, offset 2048 at old width 1024 is page 2, which scrolls to x 1536 at new width 768.
    layoutPages(orientation);
    m_scroll->scrollRectToVisible(QRectF(page * width(), m_scroll->y(), width(), height()), false);
}

void WelcomeViewController::deleteWelcomeView()
{
    if (m_delegate)
        m_delegate->showHomePage(this);
}
