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
}

} // namespace platform
