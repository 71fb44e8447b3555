// The home screen's banner: five pages of slide pictures that turn every
// five seconds, stop while a picture is held, and open a comic's page or a
// web address when tapped.

#include "catalogue/VEXOBannerStrip.h"
#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXORecommendSvrollVIew.h"
#include "catalogue/VEXORecommentView.h"
#include "common/VEXOUtility.h"
#include "platform/Gestures.h"
#include "platform/ImageView.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QPainter>

#include <cmath>

VEXOPageDots::VEXOPageDots(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VEXOPageDots::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    m_drawn = QPixmap();
    redraw();
}

void VEXOPageDots::setCurrentPage(int page)
{
    // Told at every step of a slide: drawn again only when the page changes.
    const int current = qBound(0, page, qMax(0, m_pages - 1));
    if (current == m_current)
        return;
    m_current = current;
    m_drawn = QPixmap();
    redraw();
}

void VEXOPageDots::redraw()
{
    // Through the view the dots lie on: the banner's strip, opaque, is then
    // drawn alone with them. Told to redraw itself, a view that lets what
    // lies beneath it show through has the toolkit draw everything under
    // it from the window down, and with it the whole banner when the strip
    // is drawn in the same frame (the step of a turn that changes the page).
    if (QWidget* under = parentWidget())
        under->update(geometry());
    else
        update();
}

void VEXOPageDots::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_drawn = QPixmap();
}

void VEXOPageDots::paintEvent(QPaintEvent*)
{
    if (m_pages <= 0 || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    if (m_drawn.isNull() || m_drawn.devicePixelRatio() != dpr) {
        m_drawn = QPixmap((QSizeF(size()) * dpr).toSize());
        m_drawn.setDevicePixelRatio(dpr);
        m_drawn.fill(Qt::transparent);
        drawDots(m_drawn);
    }
    QPainter(this).drawPixmap(0, 0, m_drawn);
}

void VEXOPageDots::drawDots(QPaintDevice& device) const
{
    QPainter p(&device);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal dot = 7;
    const qreal gap = 9;
    const qreal total = m_pages * dot + (m_pages - 1) * gap;
    qreal x = (width() - total) / 2;
    const qreal y = (height() - dot) / 2;
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? QColor(Qt::white) : QColor(255, 255, 255, 110));
        p.drawEllipse(QRectF(x, y, dot, dot));
        x += dot + gap;
    }
}

void VEXORecommentView::initHeadView()
{
    if (m_banner)
        return;
    const int containerWidth = width() - 1;
    auto* container = new QWidget;
    platform::setTag(container, kHeaderTag);
    container->resize(containerWidth, 210);
    m_banner = new VEXORecommendSvrollVIew(container);
    m_banner->setGeometry(0, 0, containerWidth, 200);
    m_banner->setPagingEnabled(true);
    m_banner->setShowsHorizontalScrollIndicator(false);
    m_banner->setShowsVerticalScrollIndicator(false);
    m_banner->setDelegate(this);
    m_banner->setContentSize(QSizeF(kBannerPages * m_banner->width(), m_banner->height()));
    // Opaque, in the white of the list under it: a slide then draws the
    // banner alone, never again what lies beneath it.
    platform::setBackgroundColor(m_banner, Qt::white);
    m_bannerStrip = new VEXOBannerStrip(m_banner);
    // The shade and the dots lie over the banner's foot: drawn as part of
    // the strip, with it, at every step of a turn.
    auto* shade = new QWidget(m_bannerStrip);
    shade->setGeometry(0, 190, containerWidth, 10);
    platform::setBackgroundColor(shade, platform::rgb(0, 0, 0, 0.2));
    shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageDots = new VEXOPageDots(m_bannerStrip);
    m_pageDots->setGeometry(VEXOCatalogueUtility::frame((containerWidth - 100) / 2.0, 190, 100, 10));
    m_pageDots->setNumberOfPages(kBannerPages);
    m_pageDots->setCurrentPage(0);
    auto* line = new platform::ImageView(container);
    line->setImageNamed(QStringLiteral("downcommonline.png"));
    line->setGeometry(VEXOCatalogueUtility::frame(0, 203.5, width(), 8));
    m_currentPage = 0;
    m_table->setTableHeaderView(container);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, VEXORecommendSvrollVIew::kInvalidateNotification,
        [this](const platform::Notification&) { RecommentScrollViewinvalidateNSTimer(); }, m_banner);
    center.addObserver(this, VEXORecommendSvrollVIew::kResumeNotification,
        [this](const platform::Notification&) { RecommentScrollViewIsValue(); }, m_banner);

    initScrollPage();
    createNSTimer();
}

void VEXORecommentView::initScrollPage()
{
    if (!m_banner)
        return;
    for (QWidget* old : slidePictures()) {
        old->hide();
        old->deleteLater();
    }
    const int w = m_banner->width();
    const int h = m_banner->height();
    // Slides after the fifth can never be reached: the strip draws the five
    // pages alone.
    m_bannerStrip->setPages(kBannerPages, QSize(w, h));
    m_bannerStrip->show();
    for (int i = 0; i < m_slides.size(); ++i) {
        auto* picture = new VEXOBannerPicture(m_banner->contentView());
        picture->setObjectName(QStringLiteral("slidePicture"));
        picture->setGeometry(i * w, 0, w, h);
        picture->setImageUrl(m_slides.at(i).comicCover(), QStringLiteral("pagelistdefaultcover"));
        picture->setUserInteractionEnabled(true);
        auto* tap = new platform::TapGestureRecognizer(picture);
        connect(tap, &platform::TapGestureRecognizer::tapped, this, [this] { handleTapGesture(); });
        m_banner->watchPicture(picture);
        picture->show();
        m_bannerStrip->showPicture(i, picture);
    }
}

QList<QWidget*> VEXORecommentView::slidePictures() const
{
    QList<QWidget*> pictures;
    if (!m_banner)
        return pictures;
    for (QObject* child : m_banner->contentView()->children()) {
        auto* picture = qobject_cast<platform::RemoteImageView*>(child);
        if (picture && picture->objectName() == QLatin1String("slidePicture") && !picture->isHidden())
            pictures.append(picture);
    }
    std::sort(pictures.begin(), pictures.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return pictures;
}

void VEXORecommentView::createNSTimer()
{
    m_bannerTimer.start();
}

void VEXORecommentView::timerTurnNext()
{
    if (!m_autoAdvance || !m_banner)
        return;
    m_currentPage = (m_currentPage + 1) % kBannerPages;
    const qreal w = m_banner->width();
    m_banner->scrollRectToVisible(QRectF(w * m_currentPage, 0, w, m_banner->height()), true);
    m_pageDots->setCurrentPage(m_currentPage);
}

void VEXORecommentView::RecommentScrollViewinvalidateNSTimer()
{
    m_autoAdvance = false;
}

void VEXORecommentView::RecommentScrollViewIsValue()
{
    m_autoAdvance = true;
}

void VEXORecommentView::scrollViewDidScroll(platform::ScrollView* scrollView)
{
    if (m_banner && scrollView == m_banner) {
        const qreal w = m_banner->width();
        if (w <= 0)
            return;
        const int page = int(std::floor((m_banner->contentOffset().x() - w / 2) / w)) + 1;
        m_currentPage = qBound(0, page, kBannerPages - 1);
        m_pageDots->setCurrentPage(m_currentPage);
        m_bannerStrip->showOffset(m_banner->contentOffset().x());
        return;
    }
    if (scrollView == m_table)
        m_header->lumRefreshScrollViewDidScroll(m_table);
}

void VEXORecommentView::handleTapGesture()
{
    VEXOCatalogueUtility::askNetworkForRequest(this, [this](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(
                QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), QStringLiteral("温馨提醒"), nullptr);
            return;
        }
        const int page = m_pageDots ? m_pageDots->currentPage() : 0;
        if (page < 0 || page >= m_slides.size())
            return;
        const VEXOSlideComicDTO slide = m_slides.at(page);
        if (slide.slideType() == VEXOSlideComicDTO::LinkSlide)
            VEXOCatalogueUtility::openWebAddress(slide.comicUrl());
        else
            VEXOCatalogueUtility::openComic(this, slide.comicId(), this);
    });
}
