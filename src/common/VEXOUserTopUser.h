#pragma once

#include "platform/DelegatePointer.h"

#include <QWidget>

namespace platform {
class ImageButton;
class Label;
}

// Told which button of the title bar was tapped.
class VEXOUserTopUserDelegate {
public:
    virtual ~VEXOUserTopUserDelegate() = default;
    // The left button ("关闭" unless the owner retitles it).
    virtual void backLastpage() = 0;
    // The right button ("注册" unless the owner retitles it).
    virtual void cancelExecute() = 0;
};

// The shared title bar of the account screens and of the comic page's
// compose and rating panels: a left and a right button (54 by 31, white
// bold 15 titles on "sendbackground.png") and a centred white title that
// starts hidden. The bar only reports taps; its owner retitles or hides the
// buttons and shows the title.
class VEXOUserTopUser : public QWidget {
    Q_OBJECT
public:
    explicit VEXOUserTopUser(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOUserTopUser() override;

    platform::ImageButton* backButton() const { return m_backButton; }
    platform::ImageButton* cancelButton() const { return m_cancelButton; }
    platform::Label* titleLabel() const { return m_titleLabel; }

    // Not owned; a QObject delegate is tracked.
    void setDelegate(VEXOUserTopUserDelegate* delegate) { m_delegate.reset(delegate); }
    VEXOUserTopUserDelegate* delegate() const { return m_delegate.get(); }

    // Lays the buttons and the title out again for the bar's size.
    void userTopRefreshFrame();

private:
    platform::ImageButton* makeButton(const QString& title);

    platform::ImageButton* m_backButton = nullptr;
    platform::ImageButton* m_cancelButton = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::DelegatePointer<VEXOUserTopUserDelegate> m_delegate;
};
