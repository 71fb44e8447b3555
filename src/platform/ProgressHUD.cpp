/*
 * Draws a rounded box with an optional spinner or custom view above up to two wrapped texts, as a
 * child overlay of a view. Every setter calls layoutBox, which sizes the box from the top view,
 * the texts and the fonts, centres it in the parent, and places the child views and text rects
 * that paintEvent uses. An event filter on the parent relays out on resize, and filters on the
 * parent's other children re-raise all shown overlays, newest last, whenever one of those children
 * is added or raised. show and the two hide overloads share m_hiding and one single-shot timer,
 * and finishHide deletes the overlay later when m_removeOnHide is set.
 */
#include "platform/ProgressHUD.h"

#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/TimeOutScale.h"

#include <algorithm>

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace platform {

namespace {
constexpr int kMargin = 20;
constexpr int kPadding = 4;
constexpr qreal kFadeSeconds = 0.25;
// Opaque: nothing of the page under the box shows through its words.
const QColor kBoxColour(40, 40, 40);

// Lays `layout` out in lines at most `width` wide, centred, breaking at
// word boundaries (between any two Chinese characters) and inside a word
// only when one word is wider than the line. Returns the widest line's
// width and the height of all lines.
QSizeF layoutLines(QTextLayout& layout, qreal width)
{
    // Centring happens inside the given width, so drawLines passes the box's inner width to centre
    // each line in the box.
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // naturalTextWidth is the width the glyphs use, not the line width, so the result stays
        // below `width` for short text.
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return { widest, y };
}

// The room a whole text takes at most `maxWidth` wide: every glyph inside.
QSize textSize(const QString& text, const QFont& font, int maxWidth)
{
    // An empty text gives an empty size, which layoutBox reads as "no text": no rect and no
    // padding.
    if (text.isEmpty())
        return {};
    QTextLayout layout(text, font);
    const QSizeF laid = layoutLines(layout, maxWidth);
    // The width is rounded up and gets one more pixel, capped at maxWidth; for example, a widest
    // line of 101.3 gives 103.
    return { qMin(maxWidth, qCeil(laid.width()) + 1), qCeil(laid.height()) };
}

void drawLines(QPainter& p, const QString& text, const QFont& font, const QRect& rect)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    QTextLayout layout(text, font);
    layoutLines(layout, rect.width());
    layout.draw(&p, rect.topLeft());
}

} // namespace

ProgressHUD::ProgressHUD(QWidget* parent)
    : QWidget(parent)
    , m_labelFont(Fonts::helveticaBold(16))
    , m_detailsFont(Fonts::helveticaBold(12))
{
    setObjectName(QStringLiteral("ProgressHUD"));
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
    m_spinner->startAnimating();
    // This timer is the overlay's one pending timed close, and its timeout always fades out.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hide(true); });
    // The parent's Resize and ChildAdded events reach eventFilter through this.
    if (parent)
        parent->installEventFilter(this);
    layoutBox();
    // Stays hidden until show() is called.
    QWidget::hide();
}

ProgressHUD::~ProgressHUD() = default;

ProgressHUD* ProgressHUD::showHUDAddedTo(QWidget* view, bool animated)
{
    auto* hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

ProgressHUD* ProgressHUD::showText(QWidget* view, const QString& text, qreal seconds)
{
    return showText(view, QString(), text, seconds);
}

ProgressHUD* ProgressHUD::showText(QWidget* view, const QString& imageName, const QString& text, qreal seconds)
{
    // A newer notice replaces an older one still on show: two boxes one over
    // the other read as neither.
    if (view) {
        // Only direct children that are notices and not already hiding fade out; busy overlays
        // stay.
        for (ProgressHUD* older : view->findChildren<ProgressHUD*>(Qt::FindDirectChildrenOnly)) {
            if (older->m_isNotice && !older->isHiding())
                older->hide(true);
        }
    }
    auto* hud = new ProgressHUD(view);
    hud->m_isNotice = true;
    // A notice only tells: the page around its box stays usable.
    hud->setCoversView(false);
    if (imageName.isEmpty()) {
        hud->setMode(Mode::Text);
    } else {
        auto* picture = new ImageView(hud);
        picture->setImageNamed(imageName);
        picture->resize(picture->sizeHint());
        hud->setCustomView(picture);
        hud->setMode(Mode::CustomView);
    }
    hud->setLabelText(text);
    hud->show(true);
    // Starts the timed close right after showing; see hide(bool, qreal).
    hud->hide(true, seconds);
    return hud;
}

ProgressHUD* ProgressHUD::HUDForView(QWidget* view)
{
    if (!view)
        return nullptr;
    const QList<ProgressHUD*> huds = view->findChildren<ProgressHUD*>(Qt::FindDirectChildrenOnly);
    // Searches from the end of the child list, so the latest overlay that is not hiding wins.
    for (auto it = huds.crbegin(); it != huds.crend(); ++it) {
        if (!(*it)->isHiding())
            return *it;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(QWidget* view, bool animated)
{
    ProgressHUD* hud = HUDForView(view);
    if (!hud)
        return false;
    // Forced on, so the hidden overlay is deleted even if it was told to stay.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    m_spinner->setVisible(mode == Mode::Indeterminate);
    if (m_customView)
        m_customView->setVisible(mode == Mode::CustomView);
    layoutBox();
}

void ProgressHUD::setCustomView(QWidget* view)
{
    // Setting the same view again must not delete it.
    if (m_customView == view)
        return;
    // The QPointer is null if the old view was already deleted, and deleting null does nothing.
    delete m_customView;
    m_customView = view;
    if (view) {
        view->setParent(this);
        view->setVisible(m_mode == Mode::CustomView);
    }
    layoutBox();
}

void ProgressHUD::setCoversView(bool on)
{
    m_coversView = on;
    layoutBox();
}

void ProgressHUD::setLabelText(const QString& text)
{
    m_label = text;
    layoutBox();
}

void ProgressHUD::setDetailsLabelText(const QString& text)
{
    m_details = text;
    layoutBox();
}

void ProgressHUD::setLabelFont(const QFont& font)
{
    m_labelFont = font;
    layoutBox();
}

void ProgressHUD::setDetailsLabelFont(const QFont& font)
{
    m_detailsFont = font;
    layoutBox();
}

void ProgressHUD::setDimBackground(bool on)
{
    m_dim = on;
    update();
}

QRect ProgressHUD::boxRect() const
{
    return m_box;
}

void ProgressHUD::layoutBox()
{
    const QSize area = parentWidget() ? parentWidget()->size() : size();
    // 80 % of the area less both margins, but at least 60: a 400-wide parent gives 280, a 50-wide
    // one gives 60.
    const int maxWidth = qMax(60, int(area.width() * 0.8) - 2 * kMargin);
    int contentW = 0;
    int contentH = 0;
    QWidget* top = nullptr;
    if (m_mode == Mode::Indeterminate)
        top = m_spinner;
    else if (m_mode == Mode::CustomView && m_customView)
        top = m_customView;
    if (top) {
        contentW = top->width();
        contentH = top->height();
    }
    const QSize label = textSize(m_label, m_labelFont, maxWidth);
    const QSize details = textSize(m_details, m_detailsFont, maxWidth);
    int labelY = 0;
    int detailsY = 0;
    if (!label.isEmpty()) {
        // The padding goes in only when something lies above the text.
        labelY = contentH + (contentH ? kPadding : 0);
        contentW = qMax(contentW, label.width());
        contentH = labelY + label.height();
    }
    if (!details.isEmpty()) {
        detailsY = contentH + (contentH ? kPadding : 0);
        contentW = qMax(contentW, details.width());
        contentH = detailsY + details.height();
    }
    // A busy box is at least as wide as it is tall. For example, a 40×40 spinner over a 30×20
    // label gives content of 40×64 and a 104×104 box.
    const int boxW = qMax(contentW + 2 * kMargin, m_mode == Mode::Indeterminate ? contentH + 2 * kMargin : 0);
    const int boxH = contentH + 2 * kMargin;
    const QRect box((area.width() - boxW) / 2, (area.height() - boxH) / 2, boxW, boxH);
    // A covering overlay fills the parent and keeps the box in parent coordinates. Without a
    // parent, the geometry stays and the box is centred in the widget's own size.
    if (m_coversView || !parentWidget()) {
        if (parentWidget())
            setGeometry(QRect(QPoint(0, 0), area));
        m_box = box;
    } else {
        setGeometry(box);
        // Otherwise the widget is the box itself, so the box starts at the origin.
        m_box = QRect(QPoint(0, 0), box.size());
    }
    const int innerX = m_box.left() + kMargin;
    const int innerW = m_box.width() - 2 * kMargin;
    const int innerY = m_box.top() + kMargin;
    if (top)
        top->move(m_box.center().x() - top->width() / 2 + 1, innerY);
    // Both rects span the full inner width so drawLines can centre the lines in the box.
    m_labelRect = label.isEmpty() ? QRect() : QRect(innerX, innerY + labelY, innerW, label.height());
    m_detailsRect = details.isEmpty() ? QRect() : QRect(innerX, innerY + detailsY, innerW, details.height());
    update();
}

void ProgressHUD::followSiblings()
{
    if (!parentWidget())
        return;
    // Each widget sibling's filter reports its ZOrderChange to eventFilter.
    for (QObject* child : parentWidget()->children()) {
        if (child != this && child->isWidgetType())
            child->installEventFilter(this);
    }
}

void ProgressHUD::keepOnTop()
{
    QWidget* parent = parentWidget();
    if (isHidden() || !parent)
        return;
    // Every overlay of the view goes back on top, the newest last, so that
    // an older one never comes out over a newer one.
    QList<ProgressHUD*> overlays;
    for (ProgressHUD* hud : parent->findChildren<ProgressHUD*>(Qt::FindDirectChildrenOnly)) {
        if (!hud->isHidden())
            overlays.append(hud);
    }
    // A stable sort by show order, raised one by one, leaves the newest overlay last and so on
    // top.
    std::stable_sort(overlays.begin(), overlays.end(),
        [](const ProgressHUD* a, const ProgressHUD* b) { return a->m_shownOrder < b->m_shownOrder; });
    for (ProgressHUD* hud : std::as_const(overlays))
        hud->raise();
}

void ProgressHUD::show(bool animated)
{
    static quint64 shown = 0;
    // A process-wide counter, so overlays on different views are still ordered by when they were
    // shown.
    m_shownOrder = ++shown;
    m_hiding = false;
    // Showing cancels any pending timed close.
    m_hideTimer.stop();
    layoutBox();
    QWidget::show();
    raise();
    followSiblings();
    if (animated && scaledMilliseconds(kFadeSeconds) > 0) {
        setAlpha(this, 0.0);
        animate(this, kFadeSeconds, Curve::EaseOut, [this](Animator& a) { a.alpha(this, 1.0); });
    } else {
        // Resets any alpha left by an earlier fade.
        setAlpha(this, 1.0);
    }
}

void ProgressHUD::hide(bool animated)
{
    m_hideTimer.stop();
    // m_hiding makes repeat calls no-ops, but the timer is stopped first either way.
    if (m_hiding)
        return;
    m_hiding = true;
    if (animated && isVisible() && scaledMilliseconds(kFadeSeconds) > 0) {
        animate(this, kFadeSeconds, Curve::EaseIn, [this](Animator& a) { a.alpha(this, 0.0); },
            [this](bool) { finishHide(); });
        return;
    }
    finishHide();
}

void ProgressHUD::hide(bool animated, qreal afterSeconds)
{
    m_hideTimer.stop();
    // Zero or a negative delay hides at once. Otherwise 1.5 seconds, for example, starts the timer
    // at scaledTimeOut(1500).
    if (afterSeconds <= 0) {
        hide(animated);
        return;
    }
    // As long again as everything else takes on a sanitizer's build.
    m_hideTimer.start(scaledTimeOut(qRound(afterSeconds * 1000)));
}

int ProgressHUD::pendingHideMilliseconds() const
{
    return m_hideTimer.isActive() ? m_hideTimer.remainingTime() : -1;
}

void ProgressHUD::finishHide()
{
    QWidget::hide();
    // Leaves the widget fully opaque after a fade-out.
    setAlpha(this, 1.0);
    // Emitted before deleteLater, so listeners can still use the overlay.
    emit wasHidden();
    if (m_removeOnHide) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        deleteLater();
    }
}

bool ProgressHUD::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* parent = parentWidget();
    if (parent && watched == parent) {
        if (event->type() == QEvent::Resize) {
            layoutBox();
        } else if (event->type() == QEvent::ChildAdded) {
            // A view added to the parent later comes out on top: the notice
            // goes back above it. A newer overlay may lie above this one.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // Overlays are left out, so the raises inside keepOnTop cannot set off keepOnTop
            // again.
            if (child != this && child->isWidgetType() && !qobject_cast<ProgressHUD*>(child)) {
                child->installEventFilter(this);
                keepOnTop();
            }
        }
    } else if (parent && event->type() == QEvent::ZOrderChange && watched->parent() == parent
        && !qobject_cast<ProgressHUD*>(watched)) {
        keepOnTop(); // a sibling was raised over the notice
    }
    // The event always goes on to its target.
    return QWidget::eventFilter(watched, event);
}

void ProgressHUD::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so the press does not travel on to the parent.
    event->accept(); // the views under the overlay get no touches
}

void ProgressHUD::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dim fills the whole widget, which for a notice is only the box.
    if (m_dim)
        p.fillRect(rect(), QColor(0, 0, 0, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(kBoxColour);
    p.drawRoundedRect(m_box, 10, 10);
    p.setPen(Qt::white);
    drawLines(p, m_label, m_labelFont, m_labelRect);
    drawLines(p, m_details, m_detailsFont, m_detailsRect);
}

} // namespace platform
