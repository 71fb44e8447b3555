#pragma once

#include "app/VEXOFatherView.h"

#include <QPointer>

namespace platform {
class Label;
}
class VEXORootViewController;

// The home screen (dock entry 100). Its recommendations and banner are not
// built yet: it shows its title.
class VEXORecommentView : public VEXOFatherView {
    Q_OBJECT
public:
    VEXORecommentView(const QRect& frame, VEXORootViewController* rootController, QWidget* parent = nullptr);

    VEXORootViewController* rootController() const { return m_root; }
    void recommendToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    QPointer<VEXORootViewController> m_root;
    platform::Label* m_titleLabel = nullptr;
    int m_orientation = 0;
};
