/*
 * Shows the frame picture as its own image. Inside it, a remote picture child loads headerImage
 * with the cover placeholder, inset by the space on each side. The inner frame is computed once in
 * the constructor from that frame, and nothing here moves it afterwards.
 */
#include "common/VEXOHeaderImageAndBackgroundImage.h"

#include "platform/RemoteImageView.h"

VEXOHeaderImageAndBackgroundImage::VEXOHeaderImageAndBackgroundImage(const QRect& frame,
    const QString& headerImage, const QSizeF& spaceSize, QWidget* parent)
    : platform::ImageView(parent)
    , m_space(spaceSize)
{
    setGeometry(frame);
    setImageNamed(QStringLiteral("imagebtnbackground1.png"));
    m_contentImageView = new platform::RemoteImageView(this);
    // The inner picture is placed once, for the frame it was made with.
    m_contentFrame = QRectF(m_space.width(), m_space.height(), frame.width() - 2 * m_space.width(),
        frame.height() - 2 * m_space.height());
    placeContent();
    m_contentImageView->setImageUrl(headerImage, QStringLiteral("dcoverdefault.png"));
}

QRectF VEXOHeaderImageAndBackgroundImage::contentImageFrame() const
{
    return m_contentFrame;
}

void VEXOHeaderImageAndBackgroundImage::placeContent()
{
    const QRectF f = contentImageFrame();
    const int x = qRound(f.x());
    const int y = qRound(f.y());
    // Rounding both edges, not the width, keeps the child inside them. A 100-point frame with 4.5
    // space gives 4.5 to 95.5, so x is 5, the right edge is 96 and the width is 91.
    m_contentImageView->setGeometry(x, y, qRound(f.right()) - x, qRound(f.bottom()) - y);
}
