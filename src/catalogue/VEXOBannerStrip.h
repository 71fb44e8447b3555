#pragma once

#include "platform/RemoteImageView.h"

#include <QPixmap>
#include <QWidget>

namespace platform {
class ScrollView;
}

// The home banner's pages drawn as one strip: each slide picture scaled
// once to its page and laid side by side in one pixmap of the screen's
// paint format, the pages without a slide white. It lies over the banner's
// bounds, fixed, above the moving content, and draws the part of the strip
// the content offset shows; the slide pictures under it keep loading their
// pictures and taking the touches but draw nothing, and the content is
// never drawn again when it moves. A turn of the banner, drawn at every
// step of its slide, is then one copy of the part on show into a view that
// hides everything beneath it: nothing under the banner (the home, the
// app's background picture) is drawn again for it. Views laid over the
// banner (its shade, its page dots) are the strip's children, so that they
// are drawn with it rather than drawing the banner's whole stack again.
class VEXOBannerStrip : public QWidget {
    Q_OBJECT
public:
    explicit VEXOBannerStrip(platform::ScrollView* banner);

    // Lays the strip over `pages` pages of `pageSize` each, all white.
    void setPages(int pages, const QSize& pageSize);
    int pageCount() const { return m_pages; }
    // Draws page `page` from the shown picture view's picture (its
    // placeholder until its picture comes, then that), now and whenever it
    // changes while the view is shown.
    void showPicture(int page, platform::RemoteImageView* picture);
    // Shows the strip from the banner's content offset (told at every
    // step of a slide or a drag).
    void showOffset(qreal x);
    // How often a page was composed into the strip (for tests).
    int composeCount() const { return m_composed; }
    const QPixmap& strip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void compose(int page, const QPixmap& picture);

    platform::ScrollView* m_banner;
    int m_pages = 0;
    QSize m_pageSize;
    QPixmap m_strip;
    int m_shownX = 0;
    int m_composed = 0;
};

// A slide picture of the home banner: it loads its picture and takes the
// touches; the strip over it draws it.
class VEXOBannerPicture : public platform::RemoteImageView {
    Q_OBJECT
public:
    using platform::RemoteImageView::RemoteImageView;

protected:
    void paintEvent(QPaintEvent* event) override;
};
