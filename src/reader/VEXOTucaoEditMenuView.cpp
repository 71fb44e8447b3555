/*
 * Builds and runs the five-button edit fan shown beside a comment bubble, and turns long presses
 * on its buttons into moves and resizes of the bubble. The menu reparents the bubble, keeps its
 * screen rectangle in m_screenRect, and creates a fan container whose position places every item.
 * A timer launches one item's flight per tick, outwards or back depending on m_expanding. Taps
 * reach the menu through the item delegate calls. Long presses come from the recogniser as
 * pressBegan, pressChanged and pressEnded, in that order, and each step goes through moveBy or
 * resizeTo before applyBubbleFrame passes the result to the bubble.
 */
#include "reader/VEXOTucaoEditMenuView.h"

#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/Gestures.h"
#include "platform/ImageLibrary.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Each item flies out to kFarRadius, falls back to kNearRadius and settles at kEndRadius, so the
// fan overshoots its rest ring by 20 points each way.
constexpr qreal kEndRadius = 220;
constexpr qreal kNearRadius = 200;
constexpr qreal kFarRadius = 240;
// The items' pictures are 50 points square.
constexpr qreal kItemSize = 50;

struct ItemPictures {
    const char* image;
    const char* pressed;
};

// The order here is the item index that optionBtnClick and the press handlers switch on: 0
// confirm, 1 delete, 2 refurbish, 3 move, 4 truncation (resize).
constexpr ItemPictures kItems[] = {
    { "tucaosucceed.png", "tucaosucceedpressed.png" },
    { "tucaodelete.png", "tucaodeletepressed.png" },
    { "tucaorefurbish.png", "tucaorefurbishpressed.png" },
    { "tucaomove.png", "tucaomovepressed.png" },
    { "tucaotruncation.png", "tucaotruncationpressed.png" },
};

// Walks a polyline whose segments each take an equal share of progress, whatever their lengths.
// For example, with 4 points and progress 0.5, scaled is 1.5, so the result is halfway between
// points 1 and 2.
QPointF along(const QList<QPointF>& path, qreal progress)
{
    // An empty path gives a default (0, 0) point and a single point is returned as is.
    if (path.size() < 2)
        return path.value(0);
    const qreal clamped = std::clamp<qreal>(progress, 0, 1);
    const qreal scaled = clamped * (path.size() - 1);
    // Progress 1 gives scaled == size - 1; capping the segment at size - 2 keeps segment + 1 in
    // range and lands on the last point with t = 1.
    const int segment = std::min(int(scaled), int(path.size()) - 2);
    const qreal t = scaled - segment;
    return path.at(segment) + (path.at(segment + 1) - path.at(segment)) * t;
}

// A key-framed value: `values` at `keyTimes` (fractions of the run), held
// before the first and after the last.
qreal keyframed(const QList<qreal>& values, const QList<qreal>& keyTimes, qreal t)
{
    // values and keyTimes must be non-empty and of equal length, with rising times; first() on an
    // empty list is undefined.
    if (t <= keyTimes.first())
        return values.first();
    for (int i = 1; i < keyTimes.size(); ++i) {
        if (t <= keyTimes.at(i)) {
            const qreal span = keyTimes.at(i) - keyTimes.at(i - 1);
            // Two equal key times give a jump straight to the later value. Example: times {0, 0.3,
            // 0.4}, values {pi, pi, 0}, t = 0.35 gives span 0.1, f = 0.5, result pi/2.
            const qreal f = span > 0 ? (t - keyTimes.at(i - 1)) / span : 1;
            return values.at(i - 1) + (values.at(i) - values.at(i - 1)) * f;
        }
    }
    return values.last();
}

// Edges count as inside, so a rectangle flush with the screen's border is still accepted.
bool inside(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.top() >= outer.top() && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

} // namespace

// Item ------------------------------------------------------------------------------

VEXOTucaoMenuItem::VEXOTucaoMenuItem(const QPixmap& image, const QPixmap& highImage, int index, QWidget* parent)
    : QWidget(parent)
    , m_viewIndex(index)
    , m_contentImage(image)
    , m_highImage(highImage)
{
    // A missing picture still leaves a 50 x 50 item that can be hit and placed.
    resize(image.isNull() ? QSize(50, 50) : image.size());
}

void VEXOTucaoMenuItem::setOptionBtnHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void VEXOTucaoMenuItem::setRotation(qreal radians)
{
    m_rotation = radians;
    update();
}

void VEXOTucaoMenuItem::setCenter(const QPointF& centre)
{
    m_center = centre;
    placeByContainer();
}

void VEXOTucaoMenuItem::placeByContainer()
{
    // The item and the container are both children of the menu, so adding the container's position
    // turns the container-relative centre into the item's position. Without a container the centre
    // is used as is.
    const QPointF origin = m_container ? QPointF(m_container->pos()) : QPointF();
    move((origin + m_center - QPointF(width() / 2.0, height() / 2.0)).toPoint());
}

void VEXOTucaoMenuItem::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotating about the widget's middle turns the picture in place rather than about its top
    // left.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(qRadiansToDegrees(m_rotation));
    const QPixmap& image = m_highlighted ? m_highImage : m_contentImage;
    painter.drawPixmap(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
}

void VEXOTucaoMenuItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setOptionBtnHighlighted(true);
    if (m_delegate)
        m_delegate->optionBtnTouchDown(m_viewIndex);
}

void VEXOTucaoMenuItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release far outside is a long press taking the button over: it keeps
    // its pressed picture until the press ends.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Only a release inside the item counts as a click; releases elsewhere leave the highlight for
    // pressEnded to clear.
    setOptionBtnHighlighted(false);
    if (m_delegate)
        m_delegate->optionBtnClick(m_viewIndex);
}

// Menu ------------------------------------------------------------------------------

VEXOTucaoEditMenuView::VEXOTucaoEditMenuView(const QRect& frame, qreal rotation, const QPointF& startPoint,
    TucaoView* bubble, QWidget* parent)
    : QWidget(parent)
    , m_tucaoView(bubble)
    , m_rotateAngle(rotation)
    , m_startPoint(startPoint)
{
    setGeometry(frame);
    setAttribute(Qt::WA_NoSystemBackground);
    // The bubble becomes a child of the menu, so its geometry is already in the menu's coordinates
    // and is taken as the starting screen rectangle.
    m_tucaoView->setParent(this);
    m_screenRect = VEXOScreenRect::fromRect(m_tucaoView->geometry());
    // Presses pass through the bubble, so childAt in pressBegan finds the items and the menu
    // instead.
    m_tucaoView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tucaoView->show();

    m_moveableView = new QWidget(this);
    // containerFrame writes the fan centre into m_startPoint, replacing the startPoint argument,
    // so every item point below is in the container's coordinates.
    m_moveableView->setGeometry(containerFrame(m_rotateAngle, QPoint(m_screenRect.x, m_screenRect.y), &m_startPoint));
    m_moveableView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_moveableView->show();
    initMenuArray();

    // A press counts as long after 0.2 s and stays one while the finger moves up to 300 points,
    // which lets move and resize drags go on.
    m_longPress = new platform::LongPressGestureRecognizer(this);
    m_longPress->setMinimumPressDuration(0.2);
    m_longPress->setAllowableMovement(300);
    connect(m_longPress, &platform::LongPressGestureRecognizer::began, this, &VEXOTucaoEditMenuView::pressBegan);
    connect(m_longPress, &platform::LongPressGestureRecognizer::changed, this, &VEXOTucaoEditMenuView::pressChanged);
    connect(m_longPress, &platform::LongPressGestureRecognizer::ended, this, [this] { pressEnded(); });
    connect(m_longPress, &platform::LongPressGestureRecognizer::cancelled, this, &VEXOTucaoEditMenuView::pressEnded);

    // A single timer serves both directions. The direction is read on every tick, so setExpanding
    // can reverse a running sequence.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_expanding)
            expandStep();
        else
            closeStep();
    });
    // The fan starts opening as soon as the menu is built.
    setExpanding(true);
}

VEXOTucaoEditMenuView::~VEXOTucaoEditMenuView() = default;

QPointF VEXOTucaoEditMenuView::rotatePointAboutCenter(const QPointF& point, const QPointF& centre, qreal angle)
{
    // With y pointing down, this standard rotation matrix turns clockwise on screen. Example: d =
    // (0, -220) at pi/2 gives (220, 0).
    const QPointF d = point - centre;
    const qreal c = std::cos(angle);
    const qreal s = std::sin(angle);
    return centre + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
}

qreal VEXOTucaoEditMenuView::rotationForPoint(const QPointF& p, bool landscape)
{
    // The split is at x 512 and y 384 in portrait, and the two are swapped in landscape.
    const qreal X = landscape ? 384 : 512;
    const qreal Y = landscape ? 512 : 384;
    if (p.x() < X && p.y() < Y)
        return M_PI / 2;
    if (p.x() <= X && p.y() >= Y)
        return 0;
    if (p.x() > X && p.y() < Y)
        return M_PI;
    return 3 * M_PI / 2;
}

QRect VEXOTucaoEditMenuView::containerFrame(qreal rotation, const QPoint& topLeft, QPointF* fanCentre)
{
    const int x = topLeft.x();
    const int y = topLeft.y();
    QPoint origin;
    QPointF centre;
    // The turn is truncated to an int. pi/2 gives 1, pi gives 3, 3pi/2 gives 4 and 0 falls to the
    // default case, so each case puts the 245-point container on one side of the bubble's top left
    // with the fan centre near the matching corner.
    switch (int(rotation)) {
    case 1:
        origin = QPoint(x, y);
        centre = QPointF(7, 12);
        break;
    case 3:
        origin = QPoint(x - 240, y);
        centre = QPointF(232, 10);
        break;
    case 4:
        origin = QPoint(x - 240, y - 240);
        centre = QPointF(236, 233);
        break;
    default:
        origin = QPoint(x, y - 240);
        centre = QPointF(14, 237);
        break;
    }
    if (fanCentre)
        *fanCentre = centre;
    return QRect(origin, QSize(kContainerSize, kContainerSize));
}

QPointF VEXOTucaoEditMenuView::itemPoint(int index, int count, qreal radius, const QPointF& centre, qreal rotation)
{
    // For count 5 the items sit at index * 3pi/25 from straight up, so from 0 to about 86 degrees
    // before the turn. Example: index 0, radius 220, centre (7, 12), turn pi/2 gives (227, 12).
    const qreal a = count > 0 ? index * 3 * M_PI / (5.0 * count) : 0;
    return rotatePointAboutCenter(QPointF(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)),
        centre, rotation);
}

QList<QRectF> VEXOTucaoEditMenuView::itemRestFrames(qreal rotation, const QPoint& topLeft)
{
    QPointF centre;
    const QRect container = containerFrame(rotation, topLeft, &centre);
    QList<QRectF> frames;
    for (int i = 0; i < kItemCount; ++i) {
        // Adding the container's top left turns the container-relative rest point into a menu
        // (screen) point, and the 50-point frame is centred on it.
        const QPointF at = QPointF(container.topLeft()) + itemPoint(i, kItemCount, kEndRadius, centre, rotation);
        frames.append(QRectF(at.x() - kItemSize / 2.0, at.y() - kItemSize / 2.0, kItemSize, kItemSize));
    }
    return frames;
}

bool VEXOTucaoEditMenuView::isClearOfFan(const QRectF& bubble, qreal rotation)
{
    // The fan is placed as containerFrame would place it for a bubble whose top left is the
    // candidate's, so a moved or resized candidate is tested against its own fan.
    const QList<QRectF> items = itemRestFrames(rotation, bubble.topLeft().toPoint());
    return std::none_of(items.begin(), items.end(), [&](const QRectF& item) { return item.intersects(bubble); });
}

void VEXOTucaoEditMenuView::initMenuArray()
{
    for (int i = 0; i < kItemCount; ++i) {
        auto* item = new VEXOTucaoMenuItem(platform::ImageLibrary::pixmap(QString::fromLatin1(kItems[i].image)),
            platform::ImageLibrary::pixmap(QString::fromLatin1(kItems[i].pressed)), i, this);
        // Items are children of the menu, not of the container, so they can reach past the
        // container's edges. The container only supplies their origin.
        item->setContainer(m_moveableView);
        item->setDelegate(this);
        platform::setTag(item, kFirstItemTag + i);
        item->startPoint = m_startPoint;
        // All three targets use the same angle and differ only in radius, so the flight runs along
        // one ray out from the fan centre.
        item->endPoint = itemPoint(i, kItemCount, kEndRadius, m_startPoint, m_rotateAngle);
        item->nearPoint = itemPoint(i, kItemCount, kNearRadius, m_startPoint, m_rotateAngle);
        item->farPoint = itemPoint(i, kItemCount, kFarRadius, m_startPoint, m_rotateAngle);
        item->setCenter(m_startPoint);
        item->show();
        m_menusArray.append(item);
    }
}

VEXOTucaoMenuItem* VEXOTucaoEditMenuView::item(int index) const
{
    // Out-of-range indices give a null pointer instead of failing.
    return m_menusArray.value(index);
}

void VEXOTucaoEditMenuView::setExpanding(bool expanding)
{
    m_expanding = expanding;
    // While a sequence is running only the direction changes. m_flag carries on from where it is,
    // so a reversal sends back the items already launched.
    if (m_timer.isActive())
        return;
    // Expanding starts at item 0 and closing starts at the last item, so items close in the
    // reverse order of opening.
    m_flag = expanding ? 0 : int(m_menusArray.size()) - 1;
    m_timer.start(std::max(0, platform::scaledMilliseconds(kFanStep)));
}

void VEXOTucaoEditMenuView::expandStep()
{
    // Running past the last item ends the opening sequence and frees the timer for the next
    // setExpanding.
    if (m_flag >= m_menusArray.size()) {
        m_timer.stop();
        return;
    }
    VEXOTucaoMenuItem* item = m_menusArray.at(m_flag++);
    const QPointer<VEXOTucaoMenuItem> guard(item);
    const QList<QPointF> path { item->startPoint, item->farPoint, item->nearPoint, item->endPoint };
    // 0.5 s in all: the flight takes 0.4 s, the turn from pi to 0 happens
    // between 0.3 and 0.4 of its 0.45 s.
    platform::animate(item, 0.5, platform::Curve::EaseIn, [guard, path](platform::Animator& a) {
        a.step([guard, path](qreal p) {
            // A held item, the resize handle under the finger, is left where the finger puts it.
            // The guard skips steps after the item is destroyed.
            if (!guard || guard->isHeld())
                return;
            // Progress is rescaled to seconds. Example: p = 0.5 gives t = 0.25 and path fraction
            // 0.625, which lies 87.5% of the way from the far point to the near point.
            const qreal t = p * 0.5;
            guard->setCenter(along(path, t / 0.4));
            guard->setRotation(keyframed({ M_PI, M_PI, 0 }, { 0, 0.3, 0.4 }, t / 0.45));
        });
    });
}

void VEXOTucaoEditMenuView::closeStep()
{
    if (m_flag < 0) {
        m_timer.stop();
        return;
    }
    // Counting down to -1 ends the closing sequence.
    VEXOTucaoMenuItem* item = m_menusArray.at(m_flag--);
    const QPointer<VEXOTucaoMenuItem> guard(item);
    // The closing path goes out to the far ring first and then back to the fan centre. At p = 0.5
    // the item is exactly at the far point.
    const QList<QPointF> path { item->endPoint, item->farPoint, item->startPoint };
    platform::animate(item, 0.3, platform::Curve::EaseIn, [guard, path](platform::Animator& a) {
        a.step([guard, path](qreal p) {
            if (!guard)
                return;
            guard->setCenter(along(path, p));
            // The item spins a full turn by p = 0.4, swings back to 0 by p = 0.5 and then holds at
            // 0.
            guard->setRotation(keyframed({ 0, 2 * M_PI, 0 }, { 0, 0.4, 0.5 }, p));
        });
    });
}

void VEXOTucaoEditMenuView::optionBtnTouchDown(int index)
{
    // Touch-down needs nothing from the menu, because the item highlights itself.
    Q_UNUSED(index);
}

void VEXOTucaoEditMenuView::optionBtnClick(int index)
{
    // Without a delegate, taps on confirm, delete and cancel do nothing.
    switch (index) {
    case 0:
        if (m_delegate)
            m_delegate->confirmPubTuCao();
        break;
    case 1:
        if (m_delegate)
            m_delegate->deleteTuCaoView();
        break;
    case 2:
        if (m_delegate)
            m_delegate->cancleEditTuCao();
        break;
    case 3:
        // A plain tap cannot drag, so move and resize only show a one-second hint. The drag itself
        // needs a long press.
        platform::ProgressHUD::showText(this, QStringLiteral("按住不放来拖动吐槽编辑菜单"), 1.0);
        break;
    case 4:
        platform::ProgressHUD::showText(this, QStringLiteral("按住不放拖动来改变吐槽的大小"), 1.0);
        break;
    default:
        break;
    }
}

void VEXOTucaoEditMenuView::pressBegan(const QPointF& point)
{
    m_menuItem = nullptr;
    // childAt gives the deepest widget under the point, so the loop climbs parents until it finds
    // an item or reaches the menu.
    for (QWidget* w = childAt(point.toPoint()); w && w != this; w = w->parentWidget()) {
        if (auto* item = qobject_cast<VEXOTucaoMenuItem*>(w)) {
            m_menuItem = item;
            break;
        }
    }
    // Only move and resize need a starting point; a long press on the other buttons leaves
    // m_menuItem set, but pressChanged does nothing with it.
    if (m_menuItem && (m_menuItem->viewIndex() == 3 || m_menuItem->viewIndex() == 4))
        m_beginTouchDownPoint = point;
    if (m_menuItem && m_menuItem->viewIndex() == 4) {
        m_resizeStartPoint = point;
        m_resizeStartRect = m_screenRect;
        // Holding the handle keeps fan animations from moving it, and raising it keeps it drawn
        // above the other items while it is dragged.
        m_menuItem->setHeld(true);
        m_menuItem->raise();
    }
}

void VEXOTucaoEditMenuView::pressChanged(const QPointF& point)
{
    if (!m_menuItem)
        return;
    // Moves use the change since the previous step, while resizes use the finger's absolute point
    // against m_resizeStartPoint.
    const QPointF delta = point - m_beginTouchDownPoint;
    if (m_menuItem->viewIndex() == 3)
        moveBy(delta);
    else if (m_menuItem->viewIndex() == 4)
        resizeTo(point);
    // Updated even when a move is refused, so a refused step is dropped instead of building up.
    m_beginTouchDownPoint = point;
}

void VEXOTucaoEditMenuView::pressEnded()
{
    // Only the resize handle is ever held; it animates back to its rest point.
    if (m_menuItem && m_menuItem->isHeld())
        returnHandle(m_menuItem);
    if (m_menuItem) {
        m_menuItem->setOptionBtnHighlighted(false);
    } else {
        for (VEXOTucaoMenuItem* item : std::as_const(m_menusArray))
            item->setOptionBtnHighlighted(false);
    }
    m_menuItem = nullptr;
}

void VEXOTucaoEditMenuView::moveBy(const QPointF& delta)
{
    // The container and the bubble are shifted by the same delta, so the fan keeps its place
    // beside the bubble.
    const QRectF container = QRectF(m_moveableView->geometry()).translated(delta);
    const QRectF bubble = QRectF(m_screenRect.toRect()).translated(delta);
    // A step that would push either rectangle past the menu's edge is refused as a whole, with no
    // partial slide along the edge.
    if (!inside(QRectF(rect()), container) || !inside(QRectF(rect()), bubble))
        return;
    m_moveableView->move(container.topLeft().toPoint());
    // Items are placed by the container's position, so each one is placed again after the
    // container moves.
    for (VEXOTucaoMenuItem* item : std::as_const(m_menusArray))
        item->placeByContainer();
    applyBubbleFrame(bubble);
}

void VEXOTucaoEditMenuView::resizeTo(const QPointF& finger)
{
    // The handle stays under the finger, wherever the bubble can follow.
    if (m_menuItem)
        m_menuItem->setCenter(finger - QPointF(m_moveableView->pos()));
    // Sizes always count from the rectangle at press start. One that began partly off screen is
    // never resized, though the handle still follows the finger.
    const QRectF start(m_resizeStartRect.toRect());
    const QRectF screen(rect());
    if (!inside(screen, start))
        return;
    const QString text = m_tucaoView->tucao().content();
    const QFont font = TucaoView::contentFont();
    const auto measured = [&](qreal width) {
        return VEXOUtility::heightForText(text, font, platform::LineBreakMode::TruncateTail, width);
    };
    // Between the text in one narrow column and the text on one line (a
    // bubble larger or smaller than that to begin with keeps its size).
    const QSizeF line = measured(1000);
    // 1000 points wide gives the one-line size and 15 points gives the narrow-column size, which
    // bound the width and height below.
    const QSizeF column = measured(15);
    // A change towards a bound stops there; one back from beyond it is free.
    const auto within = [](qreal from, qreal change, qreal low, qreal high) {
        const qreal to = from + change;
        // Example: from 100 with high 120, a change of +50 gives 120. From 130, already beyond,
        // +10 stays at 130 while -20 gives 110.
        return change >= 0 ? std::min(to, std::max(from, high)) : std::max(to, std::min(from, low));
    };
    // Never shorter than its text at its width: a narrower bubble grows
    // taller as its text wraps, and the finger's way down or up counts from
    // there.
    const auto textHeight = [&](qreal width) { return std::ceil(measured(width).height()); };
    const auto sized = [&](qreal width, qreal height) {
        return QRectF(start.topLeft(), QSizeF(width, std::max(height, textHeight(width))));
    };
    const QPointF way = finger - m_resizeStartPoint;
    // The upper width bound is the one-line width plus 3.
    const qreal width = std::trunc(within(start.width(), way.x(), column.width(), line.width() + 3));
    const qreal wrapped = std::max(start.height(), textHeight(width));
    // The lower height bound is the text height at the new width, but never below one line. The
    // upper bound is the narrow column's height.
    const qreal height = std::trunc(within(wrapped, way.y(), std::max(line.height(), textHeight(width)), column.height()));
    // Off the screen or onto the fan's buttons the bubble stops: it follows
    // the finger the way that is still free, else keeps its size. (A bubble
    // already under a button, too large for its fan, may still be
    // reshaped.)
    const bool startClear = isClearOfFan(start, m_rotateAngle);
    const auto allowed = [&](const QRectF& r) {
        return r.width() > 0 && r.height() > 0 && inside(screen, r)
            && (!startClear || isClearOfFan(r, m_rotateAngle));
    };
    const QRectF now(m_screenRect.toRect());
    // The candidates are tried in order: both sizes, the new width only, then the new height only.
    // The first allowed one is applied; if none is allowed, the bubble keeps its current frame.
    for (const QRectF& candidate : { sized(width, height), sized(width, now.height()), sized(now.width(), height) }) {
        if (allowed(candidate)) {
            applyBubbleFrame(candidate);
            return;
        }
    }
}

void VEXOTucaoEditMenuView::returnHandle(VEXOTucaoMenuItem* handle)
{
    // Back into the fan, beside the bubble's unmoved corner.
    handle->setHeld(false);
    // The handle is released before the animation so the steps can run. A new resize press that
    // holds it again stops the return mid-way.
    const QPointer<VEXOTucaoMenuItem> guard(handle);
    const QPointF from = handle->center();
    const QPointF to = handle->endPoint;
    // Moves in a straight line from wherever the finger left the handle to its rest point, over
    // 0.2 s.
    platform::animate(handle, 0.2, platform::Curve::EaseOut, [guard, from, to](platform::Animator& a) {
        a.step([guard, from, to](qreal p) {
            if (guard && !guard->isHeld())
                guard->setCenter(from + (to - from) * p);
        });
    });
}

void VEXOTucaoEditMenuView::applyBubbleFrame(const QRectF& frame)
{
    // Each value is truncated to whole points before the bubble takes it, so the stored rectangle
    // and the shown one stay equal.
    m_screenRect = VEXOScreenRect::fromRect(frame);
    m_tucaoView->setCurrentViewRect(m_screenRect.toRect());
}
