#include "catalogue/VEXORecommendSvrollVIew.h"

#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QMouseEvent>

const QString VEXORecommendSvrollVIew::kInvalidateNotification = QStringLiteral("RecommentInvalidateNSTimer");
const QString VEXORecommendSvrollVIew::kResumeNotification = QStringLiteral("RecommentIsValueNSTimer");

VEXORecommendSvrollVIew::VEXORecommendSvrollVIew(QWidget* parent)
    : platform::ScrollView(parent)
{
    // Its slides move whole pictures by a page in 0.3 s, every five seconds
    // while the home lies at rest: 20 steps a second (six a slide) show them
    // going by. Each step costs the home a whole drawing and hand-over of
    // the banner to the screen, which is most of what it spends at rest.
    setSlideFrameInterval(50);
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
