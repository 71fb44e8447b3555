#include "catalogue/VEXORecommendSvrollVIew.h"

#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QMouseEvent>

const QString VEXORecommendSvrollVIew::kInvalidateNotification = QStringLiteral("RecommentInvalidateNSTimer");
const QString VEXORecommendSvrollVIew::kResumeNotification = QStringLiteral("RecommentIsValueNSTimer");

VEXORecommendSvrollVIew::VEXORecommendSvrollVIew(QWidget* parent)
    : platform::ScrollView(parent)
{
    // Its slides move whole pictures by a page in 0.3 s: 30 steps a second
    // show them going by, at half the drawing of 60.
    setSlideFrameInterval(33);
}

void VEXORecommendSvrollVIew::watchPicture(QWidget* picture)
{
    picture->installEventFilter(this);
}

bool VEXORecommendSvrollVIew::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched->parent() == contentView()) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_touching = true;
            platform::NotificationCenter::defaultCenter().postNotification(kInvalidateNotification, this);
        } else if (event->type() == QEvent::MouseButtonRelease && m_touching
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Ended on the picture or given up to the swipe: either way the
            // touch is over.
            m_touching = false;
            platform::NotificationCenter::defaultCenter().postNotification(kResumeNotification, this);
        }
    }
    return platform::ScrollView::eventFilter(watched, event);
}
