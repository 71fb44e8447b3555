#pragma once

#include "model/VEXOTucao.h"
#include "platform/ScrollView.h"

#include <QImage>
#include <QList>

#include <optional>

class VEXOPageImageWidget;

// One page of the pager: the page image fitted to the width (a short page
// centred), zoomable from 0.6 to 1.64 (double tap, Ctrl+wheel), with a
// loading panel (tag 100202) until the image comes, which then fades in over
// 0.3 s. The image is taken once; a page handed again keeps its view.
//
// The page comments are kept here for the bubbles laid over the page
// (setTucaoViewLists, setTucao, hideTucaoView, playTucao, the bubble pages);
// the bubbles themselves are drawn by the page-comment layer built on these
// hooks.
class VEXOPictureImageView : public platform::ScrollView, private platform::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit VEXOPictureImageView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kLoadingTag = 100202;
    static constexpr qreal kMinimumZoom = 0.6;
    static constexpr qreal kMaximumZoom = 1.64;

    int pageIndex() const { return m_pageIndex; }
    void setCurrentImagePageIndex(int pageIndex, int currentPageIndex);
    bool isCurrentPage() const { return m_pageIndex == m_currentPageIndex; }

    // Shows the page image; false when the view already has one (it is kept).
    bool setImage(const QImage& image);
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // The image's rectangle in this view's coordinates at the current zoom.
    QRectF imageFrame() const;

    // Lays the image out again for the view's size (turns, resizes).
    void rotateToOrientation(int state);
    void killScrollViewZoom();
    // Double tap: zooms in around the point, or back out.
    void toggleZoomAt(const QPointF& viewPoint);
    // In landscape a tap in a side band scrolls the page by 768 points;
    // false when the page cannot scroll that way any more.
    bool scrollPageBy(qreal dy);

    // Page-comment hooks -----------------------------------------------------
    void setTucaoViewLists(const std::optional<QList<VEXOTucao>>& tucao);
    const std::optional<QList<VEXOTucao>>& tucaoList() const { return m_tucao; }
    void setTucao();
    void hideTucaoView();
    void playTucao(bool play);
    void showLastPageTucao();
    void showNextPageTucao();
    bool isShowingTucao() const { return m_showingTucao; }
    bool isPlayingTucao() const { return m_playingTucao; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* viewForZoomingInScrollView(platform::ScrollView* scrollView) override;
    void scrollViewDidZoom(platform::ScrollView* scrollView) override;
    void layoutImage();
    void centreContent();

    VEXOPageImageWidget* m_imageWidget = nullptr;
    QImage m_image;
    int m_pageIndex = -1;
    int m_currentPageIndex = -1;
    std::optional<QList<VEXOTucao>> m_tucao;
    bool m_showingTucao = false;
    bool m_playingTucao = true;
};
