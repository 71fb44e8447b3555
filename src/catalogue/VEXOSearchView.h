#pragma once

#include "app/VEXOFatherView.h"

#include <QPointer>

namespace platform {
class Label;
}
class VEXORootViewController;

// The search screen (dock entry 107). Its keyword cloud, results and
// history are not built yet: it shows its title.
class VEXOSearchView : public VEXOFatherView {
    Q_OBJECT
public:
    VEXOSearchView(const QRect& frame, VEXORootViewController* rootViewController, QWidget* parent = nullptr);

    VEXORootViewController* rootViewController() const { return m_root; }
    void begainRequestData();
    void searchToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    QPointer<VEXORootViewController> m_root;
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
