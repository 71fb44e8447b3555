#pragma once

#include "common/VEXOTabLabel.h"

class VEXODownloadLabelButton;

// Who hears a tap on a tab label of the download screen.
class VEXODownloadLabelButtonDelegate {
public:
    virtual ~VEXODownloadLabelButtonDelegate() = default;
    virtual void downloadBtnTouch(VEXODownloadLabelButton* label, int labelTag) = 0;
};

// A tab label of the download screen. A touch of the main button that ends
// inside it (across its width, not above it), while it has a height, tells
// the delegate, with the label's view tag.
class VEXODownloadLabelButton : public VEXOTabLabel {
    Q_OBJECT
public:
    explicit VEXODownloadLabelButton(QWidget* parent = nullptr);

    // Not owned; the screen clears it before it goes.
    VEXODownloadLabelButtonDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXODownloadLabelButtonDelegate* delegate) { m_delegate = delegate; }

protected:
    void tapped() override;

private:
    VEXODownloadLabelButtonDelegate* m_delegate = nullptr;
};
