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

    QPixmap image() const;
    void setImage(const QPixmap& image);
    // By the image library's name. A picture that another thread is decoding
    // (as the start decodes the first frame's ahead) is taken when the view
    // first needs it, to paint or measure it: the main thread goes on
    // building meanwhile instead of waiting for it here.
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
    // Takes the picture named while it was being decoded, waiting for its
    // decode if it has not ended yet.
    void takeNamedPicture() const;
    // Declares the view opaque while its picture covers every pixel of it.
    void updateOpaque();

    // The image library's name of the picture, when it was given by name.
    QString m_name;
    // The name of a picture still being decoded when it was asked for.
    mutable QString m_pendingName;
    mutable QPixmap m_image;
    // The picture scaled to the view, kept while neither changes.
    QPixmap m_scaled;
    qint64 m_scaledFrom = 0;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_rotation = 0;
};

} // namespace platform
