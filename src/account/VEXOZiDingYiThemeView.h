#pragma once

#include <QPixmap>
#include <QWidget>

class VEXOZiDingYiThemeView;

namespace platform {
class ImageButton;
}

class VEXOZiDingYiThemeViewDelegate {
public:
    virtual ~VEXOZiDingYiThemeViewDelegate() = default;
    virtual void deleteImage(VEXOZiDingYiThemeView* view) { Q_UNUSED(view); }
    virtual void replaceThemeBackGround(VEXOZiDingYiThemeView* view) { Q_UNUSED(view); }
};

class VEXOThemeImageView;

// The tile of one of the reader's own wallpapers: its thumbnail on a white
// frame, chosen by a tap, with a delete button in its corner.
class VEXOZiDingYiThemeView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOZiDingYiThemeView(const QRect& frame, QWidget* parent = nullptr);

    VEXOZiDingYiThemeViewDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VEXOZiDingYiThemeViewDelegate* delegate) { m_delegate = delegate; }

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }

    QWidget* imageView() const;
    platform::ImageButton* deleteButton() const { return m_deleteButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VEXOZiDingYiThemeViewDelegate* m_delegate = nullptr;
    QPixmap m_image;
    QString m_imageName;
    QWidget* m_imageView = nullptr;
    platform::ImageButton* m_deleteButton = nullptr;
};
