/*
 * Provides a pull-to-refresh strip that is either a header (pull down) or a footer (pull up),
 * chosen by isPullDownAndUp. The owner forwards its scroll view's scroll, end-of-drag and
 * load-finished events, and the strip moves between Normal, Pulling and Loading. Letting go past
 * the threshold asks the delegate to load and widens the scroll view's inset so the strip stays in
 * view. The end of the load shrinks the inset again and returns to Normal. The delegate also
 * answers whether a load already runs and which date to show.
 */
#include "common/LumRefreshTableHeaderView.h"

#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ScrollView.h"
#include "platform/FirstFrame.h"
#include "platform/UserDefaults.h"
#include "platform/ViewStyle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <memory>

namespace {

constexpr qreal kThreshold = 65;     // how far past an edge a pull must go
constexpr qreal kHeaderInset = 60;   // the top inset that shows a loading header
constexpr qreal kFooterInset = 65;   // the bottom inset that shows a loading footer

// Translations are looked up under the class's context, so this free tr matches the class's
// entries.
QString tr(const char* text)
{
    return QCoreApplication::translate("LumRefreshTableHeaderView", text);
}

// Both text lines share one look: centred, with a near-white shadow one point below.
platform::Label* stripLabel(QWidget* parent, const QFont& font, const QColor& color)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setTextColor(color);
    label->setShadowColor(QColor(255, 255, 255, 230));
    label->setShadowOffset(QPointF(0, 1));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString LumRefreshTableHeaderView::lastRefreshKey()
{
    return QStringLiteral("LumRefreshTableView_LastRefresh");
}

QString LumRefreshTableHeaderView::storedLastRefresh()
{
    return platform::UserDefaults::standard().value(lastRefreshKey()).toString();
}

LumRefreshTableHeaderView::LumRefreshTableHeaderView(const QRect& frame, QWidget* parent)
    : LumRefreshTableHeaderView(frame, QStringLiteral("blueArrow.png"), QColor(102, 140, 1), parent)
{
}

LumRefreshTableHeaderView::LumRefreshTableHeaderView(const QRect& frame, const QString& arrowImageName,
    const QColor& textColor, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, Qt::white);
    const int w = frame.width();
    const int h = frame.height();

    m_lastUpdatedLabel = stripLabel(this, platform::Fonts::systemFont(12), textColor);
    // The date sits on the strip's last 16 points, and the status line sits 16 points above it.
    m_lastUpdatedLabel->setGeometry(0, h - 16, w, 15);
    m_statusLabel = stripLabel(this, platform::Fonts::boldSystemFont(13), textColor);
    m_statusLabel->setGeometry(0, h - 32, w, 15);

    m_arrowImage = new platform::ImageView(this);
    m_arrowImage->setImageNamed(arrowImageName);
    m_arrowImage->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_arrowImage->setGeometry(25, h - 65, 30, 55);

    m_activityView = new platform::ActivityIndicator(platform::ActivityIndicator::Style::Gray, this);
    m_activityView->setGeometry(25, h - 38, 20, 20);

    m_inkfigImageView = new platform::ImageView(this);
    m_inkfigImageView->setImageNamed(QStringLiteral("inkfoxsymbol_green.png"));
    // This centres a 25.5-wide mascot on whole points. For w = 320, mascotX = 147.25, so x = 147
    // and the width is 173 − 147 = 26.
    const qreal mascotX = (w - 25.5) / 2.0;
    m_inkfigImageView->setGeometry(qRound(mascotX), 0, qRound(mascotX + 25.5) - qRound(mascotX), 32);

    // No delegate is set yet at this point, so the date line starts empty.
    setState(LumRefreshNormal);
}

void LumRefreshTableHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The texts grow with the width.
    m_lastUpdatedLabel->resize(width(), m_lastUpdatedLabel->height());
    m_statusLabel->resize(width(), m_statusLabel->height());
}

bool LumRefreshTableHeaderView::ownerIsLoading()
{
    LumRefreshTableHeaderDelegate* d = delegate();
    return d && d->lumRefreshTableHeaderDataSourceIsLoading(this);
}

void LumRefreshTableHeaderView::setIsPullDownAndUp(bool pullDown)
{
    // Only the resting text follows the mode at once; the Pulling and Loading texts change at the
    // next state change.
    m_isPullDownAndUp = pullDown;
    if (m_state == LumRefreshNormal)
        showNormalLook();
}

void LumRefreshTableHeaderView::showNormalLook()
{
    m_inkfigImageView->setVisible(m_isPullDownAndUp);
    m_statusLabel->setText(m_isPullDownAndUp ? tr("下拉更新...") : tr("上拉更新..."));
}

void LumRefreshTableHeaderView::setState(LumRefreshState state)
{
    switch (state) {
    case LumRefreshPulling:
        m_statusLabel->setText(m_isPullDownAndUp ? tr("松开即可刷新...") : tr("更多..."));
        // The arrow turns to point the other way over 0.18 seconds while the strip is past the
        // threshold.
        platform::animate(this, 0.18, platform::Curve::Linear,
            [this](platform::Animator& a) { a.property(m_arrowImage, "rotation", 180.0); });
        break;
    case LumRefreshNormal: {
        // Coming back from Pulling animates the arrow back. From any other state it is reset at
        // once further down, so an arrow hidden while loading reappears upright.
        const bool wasPulling = m_state == LumRefreshPulling;
        if (wasPulling) {
            platform::animate(this, 0.18, platform::Curve::Linear,
                [this](platform::Animator& a) { a.property(m_arrowImage, "rotation", 0.0); });
        }
        showNormalLook();
        m_activityView->stopAnimating();
        m_arrowImage->show();
        if (!wasPulling)
            m_arrowImage->setRotation(0);
        // The state is set before the date refresh and the early return, since the shared
        // assignment at the end is skipped here.
        m_state = state;
        refreshLastUpdatedDate();
        return;
    }
    case LumRefreshLoading:
        m_statusLabel->setText(tr("加载中..."));
        m_activityView->startAnimating();
        m_arrowImage->hide();
        break;
    }
    m_state = state;
}

void LumRefreshTableHeaderView::refreshLastUpdatedDate()
{
    LumRefreshTableHeaderDelegate* d = delegate();
    const std::optional<QDateTime> date = d ? d->lumRefreshTableHeaderDataSourceLastUpdated(this) : std::nullopt;
    // Without a delegate, or when the delegate has no date, the date line is cleared rather than
    // left stale.
    if (!date) {
        m_lastUpdatedLabel->setText(QString());
        return;
    }
    // The app's locale (Chinese at start), never the desktop's.
    const QString text = tr("最后更新日期: %1").arg(QLocale().toString(*date, QLocale::ShortFormat));
    m_lastUpdatedLabel->setText(text);
    // Kept for the next start; the write waits for the disk, so a header
    // built for the first frame writes once that frame is out.
    platform::FirstFrame::whenShown(
        [text] { platform::UserDefaults::standard().setValue(lastRefreshKey(), text); });
}

void LumRefreshTableHeaderView::lumRefreshScrollViewDidScroll(platform::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const qreal y = scrollView->contentOffset().y();
    // While loading, the header inset follows the pull up to 60. At y = −30 the top inset is 30,
    // at y = −100 it is 60, and at y ≥ 0 it is 0. The footer keeps a fixed 65 below.
    if (m_state == LumRefreshLoading) {
        if (m_isPullDownAndUp)
            scrollView->setContentInset(QMarginsF(0, qMin(qMax(-y, 0.0), kHeaderInset), 0, 0));
        else
            scrollView->setContentInset(QMarginsF(0, 0, 0, kFooterInset));
        return;
    }
    // Only a finger drag changes state, so momentum scrolling never arms a refresh.
    if (!scrollView->isDragging())
        return;
    const bool loading = ownerIsLoading();
    const qreal h = scrollView->height();
    const qreal c = scrollView->contentSize().height();
    if (m_isPullDownAndUp) {
        // At exactly −65 neither branch fires, so the state holds.
        if (m_state == LumRefreshPulling && y > -kThreshold && y < 0 && !loading)
            setState(LumRefreshNormal);
        else if (m_state == LumRefreshNormal && y < -kThreshold && !loading)
            setState(LumRefreshPulling);
        // A top inset left over from a finished load is dropped once the user drags again.
        if (scrollView->contentInset().top() != 0)
            scrollView->setContentInset(QMarginsF());
    } else {
        // Footer example with h = 500 and c = 1000: the strip turns Pulling once y > 565 and
        // returns to Normal when y falls between 0 and 565.
        if (m_state == LumRefreshPulling && y + h < c + kThreshold && y > 0 && !loading)
            setState(LumRefreshNormal);
        else if (m_state == LumRefreshNormal && y + h > c + kThreshold && !loading)
            setState(LumRefreshPulling);
    }
}

void LumRefreshTableHeaderView::lumRefreshScrollViewDidEndDragging(platform::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const bool loading = ownerIsLoading();
    const qreal y = scrollView->contentOffset().y();
    const qreal h = scrollView->height();
    const qreal c = scrollView->contentSize().height();
    // Both edges count in either mode.
    if (loading || !(y <= -kThreshold || y + h > c + kThreshold))
        return;
    // The delegate may destroy this strip or the scroll view while starting its load, so nothing
    // is touched afterwards if either is gone.
    QPointer<LumRefreshTableHeaderView> self(this);
    QPointer<platform::ScrollView> view(scrollView);
    if (LumRefreshTableHeaderDelegate* d = delegate())
        d->lumRefreshTableHeaderDidTriggerRefresh(this);
    if (!self || !view)
        return;
    // Loading is entered before the inset grows, so the scroll handler above keeps the inset from
    // then on.
    setState(LumRefreshLoading);
    const QMarginsF inset = m_isPullDownAndUp ? QMarginsF(0, kHeaderInset, 0, 0) : QMarginsF(0, 0, 0, kFooterInset);
    platform::animate(this, 0.2, platform::Curve::EaseInOut, [&](platform::Animator& a) {
        a.property(scrollView, "contentInset", QVariant::fromValue(inset));
    });
}

void LumRefreshTableHeaderView::lumRefreshScrollViewDataSourceDidFinishedLoading(platform::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    const qreal c = scrollView->contentSize().height();
    // The edge-view frame is used only when the strip is a child of this scroll view and has one;
    // otherwise the strip's own geometry serves.
    const bool edgeView = parentWidget() == scrollView && !scrollView->edgeViewFrame(this).isNull();
    const QRectF from = edgeView ? scrollView->edgeViewFrame(this) : QRectF(geometry());
    // The target keeps x and size but puts the top at the content height, just below the content.
    const QRectF to(from.x(), c, from.width(), from.height());
    const bool moveBelow = !m_isPullDownAndUp;
    QPointer<platform::ScrollView> view(scrollView);
    platform::animate(this, 0.3, platform::Curve::EaseInOut, [&](platform::Animator& a) {
        a.property(scrollView, "contentInset", QVariant::fromValue(QMarginsF()));
        if (!moveBelow)
            return;
        // The footer goes to just below the content.
        a.step([this, view, from, to, edgeView](qreal t) {
            // Linear interpolation: from y = 0 to c = 1000 at t = 0.5 gives y = 500.
            const QRectF frame(from.x(), from.y() + (to.y() - from.y()) * t, from.width(), from.height());
            // The scroll view may be gone mid-animation; an edge view then simply stops moving.
            if (edgeView && view)
                view->setEdgeViewFrame(this, frame);
            else if (!edgeView)
                move(qRound(frame.x()), qRound(frame.y()));
        });
    });
    // The state returns to Normal at once, without waiting for the animation, which also refreshes
    // the date line.
    setState(LumRefreshNormal);
}
