#pragma once

#include <QPixmap>
#include <QWidget>

namespace platform {

// A view that shows one picture. Like the toolkit's image view it stretches
// the picture over its bounds by default and takes no touches unless told
// to.
class ImageView : public QWidget {
    Q_OBJECT
    // Turns the picture about the view's centre (degrees, clockwise), like a
    // rotation transform on the toolkit's layer; animatable.
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QPixmap& image, QWidget* parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    // By the image library's name.
    void setImageNamed(const QString& name);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);
    bool isUserInteractionEnabled() const;
    void setUserInteractionEnabled(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Declares the view opaque while its picture covers every pixel of it.
    void updateOpaque();

    QPixmap m_image;
    // The picture scaled to the view, kept while neither changes.
    QPixmap m_scaled;
    qint64 m_scaledFrom = 0;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_rotation = 0;
};

} // namespace platform
