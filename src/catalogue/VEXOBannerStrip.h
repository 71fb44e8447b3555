#pragma once

#include "platform/RemoteImageView.h"

#include <QPixmap>
#include <QWidget>

// The home banner's pages drawn as one strip: each slide picture scaled
// once to its page and laid side by side in one pixmap of the screen's
// paint format, the pages without a slide white. It lies under the slide
// pictures, which keep loading their pictures and taking the touches but
// draw nothing themselves: a turn of the banner, drawn at every step of
// its slide, is then one copy of the part on show instead of a drawing of
// every picture it crosses.
class VEXOBannerStrip : public QWidget {
    Q_OBJECT
public:
    explicit VEXOBannerStrip(QWidget* parent = nullptr);

    // Lays the strip over `pages` pages of `pageSize` each, all white.
    void setPages(int pages, const QSize& pageSize);
    int pageCount() const { return m_pages; }
    // Draws page `page` from the shown picture view's picture (its
    // placeholder until its picture comes, then that), now and whenever it
    // changes while the view is shown.
    void showPicture(int page, platform::RemoteImageView* picture);
    // How often a page was composed into the strip (for tests).
    int composeCount() const { return m_composed; }
    const QPixmap& strip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void compose(int page, const QPixmap& picture);

    int m_pages = 0;
    QSize m_pageSize;
    QPixmap m_strip;
    int m_composed = 0;
};

// A slide picture of the home banner: it loads its picture and takes the
// touches; the strip beneath it draws it.
class VEXOBannerPicture : public platform::RemoteImageView {
    Q_OBJECT
public:
    using platform::RemoteImageView::RemoteImageView;

protected:
    void paintEvent(QPaintEvent* event) override;
};
