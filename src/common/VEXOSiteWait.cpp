#include "common/VEXOSiteWait.h"

#include "platform/ProgressHUD.h"

#include <QWidget>

void VEXOSiteWait::show(QWidget* view, const QString& text)
{
    if (!view)
        return;
    if (m_mark && (m_mark->parentWidget() != view || m_mark->isHiding()))
        hide();
    if (!m_mark) {
        m_mark = platform::ProgressHUD::showHUDAddedTo(view, false);
        // Named so that a look at the window can tell a screen's own wait
        // from a notice meant to be read over everything.
        m_mark->setObjectName(QStringLiteral("siteWait"));
        m_mark->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_mark->setDimBackground(false);
        m_mark->setCoversView(false);
    }
    m_mark->setLabelText(text);
    m_mark->raise();
}

void VEXOSiteWait::hide()
{
    if (m_mark)
        m_mark->hide(false);
    m_mark = nullptr;
}
