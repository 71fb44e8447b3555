/*
 * Stores each view's tag as a dynamic property, and finds a tagged view by depth-first search from
 * an ancestor.
 */
#include "platform/ViewTag.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
constexpr const char* kTagProperty = "inkfoxViewTag";
}

void setTag(QWidget* view, int tag)
{
    if (view)
        view->setProperty(kTagProperty, tag);
}

int tag(const QWidget* view)
{
    // A null or untagged view reads 0, so searching for 0 returns the first untagged view, root
    // included.
    return view ? view->property(kTagProperty).toInt() : 0;
}

QWidget* viewWithTag(QWidget* root, int wanted)
{
    if (!root)
        return nullptr;
    if (tag(root) == wanted)
        return root;
    // children() keeps stacking order: raise() moves a widget to the end.
    for (QObject* child : root->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(w, wanted))
                return found;
        }
    }
    return nullptr;
}

} // namespace platform
