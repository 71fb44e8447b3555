#pragma once

#include "common/VEXOTabLabel.h"
#include "platform/DelegatePointer.h"

class VEXORecommendButton;

// Told that a home tab was tapped.
class VEXORecommendButtonDelegate {
public:
    virtual ~VEXORecommendButtonDelegate() = default;
    virtual void recommendLabel(VEXORecommendButton* label, int labelTag) = 0;
};

// A home tab: a white bold title that reports a tap, when a touch of the
// main button that began on it ends on it within its width and not above
// its top. The title's glyphs (not its line box, whose descent Chinese
// glyphs do not use) are centred in the label, so that the chosen tab's
// title sits inside its highlight.
class VEXORecommendButton : public VEXOTabLabel {
    Q_OBJECT
public:
    explicit VEXORecommendButton(QWidget* parent = nullptr);

    void setDelegate(VEXORecommendButtonDelegate* delegate) { m_delegate.reset(delegate); }
    VEXORecommendButtonDelegate* delegate() const { return m_delegate.get(); }

protected:
    void tapped() override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::DelegatePointer<VEXORecommendButtonDelegate> m_delegate;
};
