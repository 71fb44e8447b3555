#pragma once

#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}

// Told by a settings title bar that its button was tapped.
class VEXOSettingTopViewDelegate {
public:
    virtual ~VEXOSettingTopViewDelegate() = default;
    virtual void backUpView() = 0;
};

// The title bar of the settings panel and of the screens pushed onto it:
// a picture band, a back button on the left and a centred title.
class VEXOSettingTopView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOSettingTopView(const QRect& frame, QWidget* parent = nullptr);

    VEXOSettingTopViewDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VEXOSettingTopViewDelegate* delegate) { m_delegate = delegate; }

    platform::ImageButton* backButton() const { return m_backButton; }
    platform::Label* titleLabel() const { return m_titleLabel; }

private:
    void back();

    VEXOSettingTopViewDelegate* m_delegate = nullptr;
    platform::ImageView* m_background = nullptr;
    platform::ImageButton* m_backButton = nullptr;
    platform::Label* m_titleLabel = nullptr;
};
