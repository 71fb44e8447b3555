#pragma once

#include "platform/ImageView.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace platform {
class RemoteImageView;
}

// A framed picture: the frame image "imagebtnbackground1.png" as its own
// image, and inside it, inset by the space on each side, a remote picture
// with the cover placeholder.
class VEXOHeaderImageAndBackgroundImage : public platform::ImageView {
    Q_OBJECT
public:
    VEXOHeaderImageAndBackgroundImage(const QRect& frame, const QString& headerImage,
        const QSizeF& spaceSize, QWidget* parent = nullptr);

    platform::RemoteImageView* contentImageView() const { return m_contentImageView; }
    // The inner picture's frame in points, before rounding to pixels.
    QRectF contentImageFrame() const;

private:
    void placeContent();

    platform::RemoteImageView* m_contentImageView = nullptr;
    QSizeF m_space;
    QRectF m_contentFrame;
};
