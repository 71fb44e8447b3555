#pragma once

#include "platform/DelegatePointer.h"

#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform {
class ActivityIndicator;
class ImageView;
class Label;
class ScrollView;
}

class LumRefreshTableHeaderView;

enum LumRefreshState {
    LumRefreshPulling = 0, // pulled past the threshold: letting go loads
    LumRefreshNormal = 1,
    LumRefreshLoading = 2,
};

class LumRefreshTableHeaderDelegate {
public:
    virtual ~LumRefreshTableHeaderDelegate() = default;
    // Start a load.
    virtual void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) = 0;
    // Whether the owner's load runs.
    virtual bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view) = 0;
    // The date of the last update; an owner without one answers nothing.
    virtual std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView* view)
    {
        Q_UNUSED(view);
        return std::nullopt;
    }
};

// The pull-to-refresh strip of the list screens: a pull-down header above a
// scroll view's content, or a pull-up footer below it. The owner passes its
// scroll view's did-scroll and did-end-dragging calls and the end of its
// load. The owner places it as an edge view of the scroll view: a header at
// (0, -65, width, 65), a footer at (0, 0, width, 65) that the first
// finished load moves below the content.
class LumRefreshTableHeaderView : public QWidget {
    Q_OBJECT
public:
    LumRefreshTableHeaderView(const QRect& frame, const QString& arrowImageName, const QColor& textColor,
        QWidget* parent = nullptr);
    explicit LumRefreshTableHeaderView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(LumRefreshTableHeaderDelegate* delegate) { m_delegate.reset(delegate); }
    LumRefreshTableHeaderDelegate* delegate() const { return m_delegate.get(); }
    bool isPullDownAndUp() const { return m_isPullDownAndUp; }
    void setIsPullDownAndUp(bool pullDown);

    LumRefreshState state() const { return m_state; }
    void setState(LumRefreshState state);
    void refreshLastUpdatedDate();

    void lumRefreshScrollViewDidScroll(platform::ScrollView* scrollView);
    void lumRefreshScrollViewDidEndDragging(platform::ScrollView* scrollView);
    void lumRefreshScrollViewDataSourceDidFinishedLoading(platform::ScrollView* scrollView);

    platform::Label* statusLabel() const { return m_statusLabel; }
    platform::Label* lastUpdatedLabel() const { return m_lastUpdatedLabel; }
    platform::ImageView* arrowImage() const { return m_arrowImage; }
    platform::ActivityIndicator* activityView() const { return m_activityView; }
    platform::ImageView* inkfigImageView() const { return m_inkfigImageView; }

    // The user-defaults key of the last update text.
    static QString lastRefreshKey();
    // The stored last update text (for the owner screens and tests).
    static QString storedLastRefresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ownerIsLoading();
    void showNormalLook();

    platform::DelegatePointer<LumRefreshTableHeaderDelegate> m_delegate;
    LumRefreshState m_state = LumRefreshNormal;
    bool m_isPullDownAndUp = false;
    platform::Label* m_statusLabel = nullptr;
    platform::Label* m_lastUpdatedLabel = nullptr;
    platform::ImageView* m_arrowImage = nullptr;
    platform::ActivityIndicator* m_activityView = nullptr;
    platform::ImageView* m_inkfigImageView = nullptr;
};
