#pragma once

#include "account/VEXOSettingTopView.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class ImageButton;
}

class VEXOSettingViewController;

class VEXOSettingViewDelegate {
public:
    virtual ~VEXOSettingViewDelegate() = default;
    // "完成" was tapped; the delegate closes the panel.
    virtual void cancelSetting() = 0;
};

// The settings panel (dock entry 108), 539 x 622 points: a rounded panel
// holding a small stack of screens, the settings list at its root, with the
// panel's own title bar "设置" / "完成" over the top 45 points.
class VEXOSettingView : public QWidget, public VEXOSettingTopViewDelegate {
    Q_OBJECT
public:
    explicit VEXOSettingView(const QRect& frame, QWidget* parent = nullptr);

    VEXOSettingViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the root screen sets itself.
    void setDelegate(VEXOSettingViewDelegate* delegate) { m_delegate = delegate; }

    VEXOSettingTopView* topView() const { return m_topView; }
    // The title bar's "完成".
    platform::ImageButton* backButton() const;
    VEXOSettingViewController* settingViewController() const { return m_list; }

    // Lays the screen over the whole panel on top of the list, which hides;
    // the panel owns it. Only one screen is pushed at a time.
    void pushViewController(QWidget* screen);
    // Removes the pushed screen (once, later) and shows the list again,
    // which reloads its rows.
    void popToRootViewController();
    // The pushed screen, or null while the list shows.
    QWidget* topViewController() const { return m_pushed; }

    // VEXOSettingTopViewDelegate
    void backUpView() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VEXOSettingViewDelegate* m_delegate = nullptr;
    VEXOSettingViewController* m_list = nullptr;
    VEXOSettingTopView* m_topView = nullptr;
    QPointer<QWidget> m_pushed;
};
