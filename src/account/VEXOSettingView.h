#pragma once

#include <QWidget>

namespace platform {
class ImageButton;
class Label;
}

class VEXOSettingViewDelegate {
public:
    virtual ~VEXOSettingViewDelegate() = default;
    // The panel's back control was tapped; the delegate closes the panel.
    virtual void cancelSetting() = 0;
};

// The settings panel (dock entry 108), 539 x 622 points. Its settings
// pages are not built yet: it shows its title and its back control.
class VEXOSettingView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOSettingView(const QRect& frame, QWidget* parent = nullptr);

    VEXOSettingViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the root screen sets itself.
    void setDelegate(VEXOSettingViewDelegate* delegate) { m_delegate = delegate; }

    platform::ImageButton* backButton() const { return m_backButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VEXOSettingViewDelegate* m_delegate = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::ImageButton* m_backButton = nullptr;
};
