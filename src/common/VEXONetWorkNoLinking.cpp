#include "common/VEXONetWorkNoLinking.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "service/Reachability.h"

#include <QPushButton>

namespace {

// Empty: the app's own probe, asked afresh on every retry.
VEXONetWorkNoLinking::NetworkProbe& probe()
{
    static VEXONetWorkNoLinking::NetworkProbe current;
    return current;
}

} // namespace

void VEXONetWorkNoLinking::setNetworkProbe(NetworkProbe newProbe)
{
    probe() = std::move(newProbe);
}

VEXONetWorkNoLinking::VEXONetWorkNoLinking(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, Qt::white);
    m_contextLabel = VEXOGetLabel::getNomalLabel_18();
    m_contextLabel->setParent(this);
    m_contextLabel->setAlignment(Qt::AlignCenter);
    m_contextLabel->setTextColor(QColor(148, 148, 148));
    m_figure = new platform::ImageView(this);
    m_figure->setImageNamed(QStringLiteral("greyinkfig.png"));
    m_button = new QPushButton(this);
    m_button->setFlat(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(m_button, &QPushButton::clicked, this, &VEXONetWorkNoLinking::networkLinkingBtnClick);
    layoutViews();
    // Only a return counts: the site found after the app knew it away (a
    // failure with the site there is the site's, and a tap retries it).
    m_siteAway = VEXOUtility::isSiteKnownAway();
    Reachability::addObserver(this, [this](int status) {
        const bool reachable
            = status == NetworkReachability::ReachableViaWiFi || status == NetworkReachability::ReachableViaWWAN;
        const bool back = reachable && m_siteAway;
        m_siteAway = !reachable;
        // Not while a tap's own retry is on its way, nor once the owner has
        // taken the placeholder away.
        if (back && !m_probing && !isHidden()) {
            if (VEXONetWorkNoLinkingDelegate* d = delegate())
                d->siteCameBack(this);
        }
    });
}

VEXONetWorkNoLinking::~VEXONetWorkNoLinking()
{
    Reachability::removeObserver(this);
}

void VEXONetWorkNoLinking::layoutViews()
{
    const int w = width();
    const int h = height();
    m_contextLabel->setGeometry((w - 400) / 2, (h - 150) / 2 - 60, 400, 150);
    m_figure->setGeometry((w - 59) / 2, m_contextLabel->y() - 22, 59, 77);
    m_button->setGeometry(0, 0, w, h);
    m_button->raise();
}

void VEXONetWorkNoLinking::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void VEXONetWorkNoLinking::networkLinkingBtnClick()
{
    if (probe()) {
        networkAnswered(probe()());
        return;
    }
    // A person who taps again has seen the network come back: the last
    // known answer may be older than that, so it is asked again. Taps while
    // it is being asked add nothing.
    if (m_probing)
        return;
    m_probing = true;
    VEXOUtility::probeNetworkAfresh(this, [this](bool reachable) {
        m_probing = false;
        networkAnswered(reachable);
    });
}

void VEXONetWorkNoLinking::networkAnswered(bool reachable)
{
    if (!reachable) {
        m_siteAway = true;
        platform::ProgressHUD* notice = platform::ProgressHUD::showText(this, QStringLiteral("网络断开，请检查网络"), 2.5);
        // Only words: a tap on them is still a tap on the placeholder, the
        // next retry.
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    if (VEXONetWorkNoLinkingDelegate* d = delegate())
        d->removeNetWorkNoLinkingView(this);
}
