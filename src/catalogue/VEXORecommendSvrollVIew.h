#pragma once

#include "platform/ScrollView.h"

// The home banner's paged scroll view. A one-finger touch on a slide
// picture inside it posts "RecommentInvalidateNSTimer" when it begins and
// "RecommentIsValueNSTimer" when it ends, also when the touch turns into a
// swipe and ends as one (so the automatic advance never stays stopped
// after a swipe). Both carry the banner as their object.
class VEXORecommendSvrollVIew : public platform::ScrollView {
    Q_OBJECT
public:
    static const QString kInvalidateNotification;
    static const QString kResumeNotification;

    explicit VEXORecommendSvrollVIew(QWidget* parent = nullptr);

    // Makes a slide picture report its touches.
    void watchPicture(QWidget* picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_touching = false;
};
