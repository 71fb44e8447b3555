#pragma once

#include <QWidget>

namespace platform {
class ImageView;
class RemoteImageView;
}

// One top-page preview tile under the comic's description: a framed
// picture, the picture inset by 12 points. It takes no touches.
class VEXOTopImageButton : public QWidget {
    Q_OBJECT
public:
    explicit VEXOTopImageButton(const QRect& frame, QWidget* parent = nullptr);

    platform::ImageView* backgroundImage() const { return m_backgroundImage; }
    platform::RemoteImageView* topImageView() const { return m_topImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::ImageView* m_backgroundImage = nullptr;
    platform::RemoteImageView* m_topImageView = nullptr;
};
