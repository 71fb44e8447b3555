#pragma once

#include "platform/ImageView.h"

class VEXOThemeImageView;

class VEXOThemeImageViewDelegate {
public:
    virtual ~VEXOThemeImageViewDelegate() = default;
    virtual void themeImage(VEXOThemeImageView* view) = 0;
};

// The thumbnail of a built-in theme: a touch that ends inside it tells the
// delegate.
class VEXOThemeImageView : public platform::ImageView {
    Q_OBJECT
public:
    explicit VEXOThemeImageView(QWidget* parent = nullptr);

    VEXOThemeImageViewDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VEXOThemeImageViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VEXOThemeImageViewDelegate* m_delegate = nullptr;
};
