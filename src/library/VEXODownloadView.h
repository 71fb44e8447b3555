#pragma once

#include "common/VEXOFatherView.h"

namespace platform {
class Label;
}

// The download screen (dock entry 106). Its download rows and detail panel
// are not built yet: it shows its title.
class VEXODownloadView : public VEXOFatherView {
    Q_OBJECT
public:
    explicit VEXODownloadView(const QRect& frame, QWidget* parent = nullptr);

    void refresheditButton();
    void initDownload();
    void refresh();
    void downloadToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
