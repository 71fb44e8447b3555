#pragma once

#include "common/VEXOFatherView.h"

#include <QPointer>

namespace platform {
class Label;
}
class VEXORootScreen;

// The search screen (dock entry 107). Its keyword cloud, results and
// history are not built yet: it shows its title.
class VEXOSearchView : public VEXOFatherView {
    Q_OBJECT
public:
    VEXOSearchView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent = nullptr);

    VEXORootScreen* rootViewController() const { return m_root; }
    void begainRequestData();
    void searchToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    VEXORootScreen* m_root = nullptr;
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
