#pragma once

#include "common/VEXOScreenMakers.h"

#include <QWidget>

namespace platform {
class ImageButton;
class Label;
}

// The user panel (dock entries 109, 111, 112): one stack of account screens.
// Its screens are not built yet: it shows the title of the screen it opens
// on and its close control.
class VEXOUserRootView : public QWidget, public VEXOUserRootViewControl {
    Q_OBJECT
public:
    // The first screen follows the current user's userViewJumpIsTopupType:
    // 0 coin top-up, 1 VIP top-up, any other value the user centre when the
    // user is signed in, else the login screen.
    explicit VEXOUserRootView(const QRect& frame, QWidget* parent = nullptr);

    enum class Screen { CoinTopUp, VipTopUp, UserCentre, Login, VipPurchase, CoinPurchase };
    // The screen on top of the stack.
    Screen topScreen() const { return m_top; }

    vexouserRootViewDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(vexouserRootViewDelegate* delegate) override { m_delegate = delegate; }

    // 1 VIP membership, 2 coins: the user centre of a signed-in user pushes
    // the purchase screen of that kind; other first screens ignore it.
    void pushPayVC(int kind) override;

    platform::ImageButton* closeButton() const { return m_closeButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showScreen(Screen screen);

    vexouserRootViewDelegate* m_delegate = nullptr;
    Screen m_top = Screen::Login;
    platform::Label* m_titleLabel = nullptr;
    platform::ImageButton* m_closeButton = nullptr;
};
