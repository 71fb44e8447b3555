#include "platform/ViewController.h"

#include "platform/NavigationController.h"

namespace platform {

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
{
}

ViewController::~ViewController() = default;

NavigationController* ViewController::navigationController() const
{
    return qobject_cast<NavigationController*>(parentWidget());
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    viewDidLoad();
    // Views made while this screen is already on show stay hidden in Qt
    // until shown; in the toolkit a new view shows unless it was hidden.
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
}

} // namespace platform
