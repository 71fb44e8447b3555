#pragma once

#include "common/VEXOFatherView.h"

namespace platform {
class Label;
}

// The shelf screen (dock entry 105): shelf, bookmarks and recent reads.
// Its lists are not built yet: it shows its title.
class VEXOBookshelfView : public VEXOFatherView {
    Q_OBJECT
public:
    explicit VEXOBookshelfView(const QRect& frame, QWidget* parent = nullptr);

    void updateView();
    void bookShelfToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
