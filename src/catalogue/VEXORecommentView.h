#pragma once

#include "common/VEXOFatherView.h"

#include <QPointer>

namespace platform {
class Label;
}
class VEXORootScreen;

// The home screen (dock entry 100). Its recommendations and banner are not
// built yet: it shows its title.
class VEXORecommentView : public VEXOFatherView {
    Q_OBJECT
public:
    VEXORecommentView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent = nullptr);

    VEXORootScreen* rootController() const { return m_root; }
    void recommendToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    VEXORootScreen* m_root = nullptr;
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
