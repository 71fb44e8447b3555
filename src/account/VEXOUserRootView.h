#pragma once

#include "common/VEXOScreenMakers.h"
#include "platform/DelegatePointer.h"

#include <QWidget>

class QAbstractButton;

namespace platform {
class NavigationController;
class ViewController;
}

// The user panel (539 by 622, white, rounded): one navigation stack of
// account screens. Its first screen is chosen once, at creation, from the
// current user: the older coin top-up screen when the stored top-up type is
// 0 (no opener wrote the user page), else the user centre for a signed-in
// user and the login screen for a guest. Its
// owner places it, slides it in and out and removes it when the panel asks
// to be closed (backRootView); the panel never closes itself.
class VEXOUserRootView : public QWidget, public VEXOUserRootViewControl {
    Q_OBJECT
public:
    explicit VEXOUserRootView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOUserRootView() override;

    // What the stack shows on top (for the owners' checks and the tests).
    enum class Screen { CoinTopUp, UserCentre, Login, Registration, PartnerLogin, Terms, VipPurchase,
        CoinPurchase, TicketRecords, Other };
    Screen topScreen() const;

    vexouserRootViewDelegate* delegate() const { return m_delegate.get(); }
    // Not owned; a QObject delegate is tracked.
    void setDelegate(vexouserRootViewDelegate* delegate) override { m_delegate.reset(delegate); }

    // 1 VIP membership, 2 coins: the purchase screen of that kind, handed
    // the panel so that its back button closes it (through the user centre
    // when that is the first screen, else straight onto the stack). Nothing
    // for a guest, who sees the login screen.
    void pushPayVC(int type) override;
    // Asks the owner to close the panel.
    void backRootView();

    platform::NavigationController* nav() const { return m_nav; }
    // The left button of the top screen's title bar ("关闭" on the first
    // screens), when it has one.
    QAbstractButton* closeButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::DelegatePointer<vexouserRootViewDelegate> m_delegate;
    platform::NavigationController* m_nav = nullptr;
    QWidget* m_cornerGuard = nullptr;
};
