#pragma once

#include "common/VEXOFatherView.h"

#include <QPointer>

namespace platform {
class Label;
}
class VEXORootScreen;

// The one category list (dock entries 101 to 104), filtered by comic type.
// Its menus, list and request are not built yet: it shows its title and
// which list it was asked for.
class VEXOSortView : public VEXOFatherView {
    Q_OBJECT
public:
    VEXOSortView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent = nullptr);

    VEXORootScreen* rootController() const { return m_root; }

    // 1 lists by comic type.
    int comicCategory() const { return m_comicCategory; }
    void setComicCategory(int category);
    // 1 boys, 2 girls, 4 boys' love, 8 picture books.
    int comicType() const { return m_comicType; }
    void setComicType(int type);
    void begainRequestData();
    void sortToOrientation(int orientation);
    int orientation() const { return m_orientation; }

private:
    void showTitle();

    VEXORootScreen* m_root = nullptr;
    platform::Label* m_titleLabel = nullptr;
    int m_comicCategory = 0;
    int m_comicType = 0;
    int m_orientation = 0;
};
