/*
 * Builds a wallpaper tile: a white widget with its picture inset 5 pixels and a delete button
 * overlapping the top-left corner. Taps on the picture reach the delegate's
 * replaceThemeBackGround, and delete clicks reach its deleteImage; with no delegate set, both do
 * nothing.
 */
#include "account/VEXOZiDingYiThemeView.h"

#include "account/VEXOThemeImageView.h"
#include "platform/ImageButton.h"

#include <QPainter>

namespace {

// Passes a tap on the picture to the tile.
class TileTap : public VEXOThemeImageViewDelegate {
public:
    explicit TileTap(VEXOZiDingYiThemeView* tile)
        : m_tile(tile)
    {
    }
    void themeImage(VEXOThemeImageView*) override
    {
        if (m_tile->delegate())
            m_tile->delegate()->replaceThemeBackGround(m_tile);
    }

private:
    VEXOZiDingYiThemeView* m_tile;
};

// The picture view that owns its tap forwarder.
class TilePicture : public VEXOThemeImageView {
public:
    explicit TilePicture(VEXOZiDingYiThemeView* tile)
        : VEXOThemeImageView(tile)
        , m_tap(tile)
    {
        // The forwarder is a member, so the delegate pointer lives exactly as long as the picture.
        setDelegate(&m_tap);
    }

private:
    TileTap m_tap;
};

} // namespace

VEXOZiDingYiThemeView::VEXOZiDingYiThemeView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    auto* picture = new TilePicture(this);
    // Needs the frame set above: a 100×120 frame gives a 90×110 picture at (5,5).
    picture->setGeometry(5, 5, width() - 10, height() - 10);
    m_imageView = picture;

    m_deleteButton = new platform::ImageButton(this);
    m_deleteButton->setBackgroundImageNamed(QStringLiteral("skindelete.png"));
    m_deleteButton->setGeometry(0, 0, 35, 37);
    m_deleteButton->raise();
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->deleteImage(this);
    });
}

void VEXOZiDingYiThemeView::setImage(const QPixmap& image)
{
    m_image = image;
    // Holds because m_imageView is always the TilePicture made in the constructor.
    static_cast<VEXOThemeImageView*>(m_imageView)->setImage(image);
}

QWidget* VEXOZiDingYiThemeView::imageView() const
{
    return m_imageView;
}

void VEXOZiDingYiThemeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
