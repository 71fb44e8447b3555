#pragma once

#include "platform/DelegatePointer.h"

#include <QRect>
#include <QWidget>

#include <functional>

class QPushButton;

namespace platform {
class ImageView;
class Label;
}

class VEXONetWorkNoLinking;

class VEXONetWorkNoLinkingDelegate {
public:
    virtual ~VEXONetWorkNoLinkingDelegate() = default;
    // The network is back: remove the placeholder and load again.
    virtual void removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view) = 0;
    // The reachability monitor found the site again while the placeholder
    // shows: the same retry, unless the owner is loading already.
    virtual void siteCameBack(VEXONetWorkNoLinking* view) { removeNetWorkNoLinkingView(view); }
};

// The placeholder shown instead of a list that failed to load. A tap
// anywhere retries: without a network it says so for 2.5 seconds and stays;
// with one it asks the owner to remove it and load again. It also retries by
// itself once the reachability monitor finds the site again (the monitor
// looks on its own timer while the placeholder waits): the person who saw
// the network come back does not have to know the screen wants a tap.
class VEXONetWorkNoLinking : public QWidget {
    Q_OBJECT
public:
    explicit VEXONetWorkNoLinking(const QRect& frame, QWidget* parent = nullptr);
    ~VEXONetWorkNoLinking() override;

    platform::Label* contextLabel() const { return m_contextLabel; }
    void setDelegate(VEXONetWorkNoLinkingDelegate* delegate) { m_delegate.reset(delegate); }
    VEXONetWorkNoLinkingDelegate* delegate() const { return m_delegate.get(); }
    // The owner's own number (for instance which tab failed); never read here.
    int atag() const { return m_atag; }
    void setAtag(int tag) { m_atag = tag; }

    // The retry.
    void networkLinkingBtnClick();

    // The network probe asked on a retry: VEXOUtility::probeNetworkAfresh
    // unless a test sets another (an empty one restores it).
    using NetworkProbe = std::function<bool()>;
    static void setNetworkProbe(NetworkProbe probe);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void networkAnswered(bool reachable);

    platform::Label* m_contextLabel = nullptr;
    platform::ImageView* m_figure = nullptr;
    QPushButton* m_button = nullptr;
    platform::DelegatePointer<VEXONetWorkNoLinkingDelegate> m_delegate;
    int m_atag = 0;
    bool m_probing = false;
    // The app last knew the site away.
    bool m_siteAway = false;
};
