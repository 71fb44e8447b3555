#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Label.h"

class VEXORecommendButton;

// Told that a home tab was tapped.
class VEXORecommendButtonDelegate {
public:
    virtual ~VEXORecommendButtonDelegate() = default;
    virtual void recommendLabel(VEXORecommendButton* label, int labelTag) = 0;
};

// A home tab: a white bold title that reports a tap, when the touch ends
// on it within its width and not above its top. The title's glyphs (not
// its line box, whose descent Chinese glyphs do not use) are centred in
// the label, so that the chosen tab's title sits inside its highlight.
class VEXORecommendButton : public platform::Label {
    Q_OBJECT
public:
    explicit VEXORecommendButton(QWidget* parent = nullptr);

    void setDelegate(VEXORecommendButtonDelegate* delegate) { m_delegate.reset(delegate); }
    VEXORecommendButtonDelegate* delegate() const { return m_delegate.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::DelegatePointer<VEXORecommendButtonDelegate> m_delegate;
    bool m_pressed = false;
};
