#pragma once

#include "model/VEXOTucao.h"
#include "reader/VEXOTucaoGeometry.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TucaoView;

namespace platform {
class LongPressGestureRecognizer;
}

class VEXOTucaoMenuItem;

class TucaoMenuItemDelegate {
public:
    virtual ~TucaoMenuItemDelegate() = default;
    virtual void optionBtnTouchDown(int index) = 0;
    virtual void optionBtnClick(int index) = 0;
};

// One button of the comment edit fan: its picture (the pressed one while
// held), turned by its rotation while it flies out or back.
class VEXOTucaoMenuItem : public QWidget {
    Q_OBJECT
public:
    VEXOTucaoMenuItem(const QPixmap& image, const QPixmap& highImage, int index, QWidget* parent = nullptr);

    int viewIndex() const { return m_viewIndex; }
    void setDelegate(TucaoMenuItemDelegate* delegate) { m_delegate = delegate; }
    void setOptionBtnHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    qreal rotation() const { return m_rotation; }
    void setRotation(qreal radians);
    // The item's centre in the fan container's coordinates. Items lie on
    // the menu itself (they reach past the container's edges), placed by
    // the container's position.
    void setCenter(const QPointF& centre);
    QPointF center() const { return m_center; }
    void setContainer(QWidget* container) { m_container = container; }
    void placeByContainer();
    // While a finger drags the item (the resize handle), it stands under
    // the finger and its fan flight leaves it alone.
    bool isHeld() const { return m_held; }
    void setHeld(bool held) { m_held = held; }

    QPointF startPoint;
    QPointF farPoint;
    QPointF nearPoint;
    QPointF endPoint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_viewIndex;
    TucaoMenuItemDelegate* m_delegate = nullptr;
    QPixmap m_contentImage;
    QPixmap m_highImage;
    bool m_highlighted = false;
    qreal m_rotation = 0;
    QPointF m_center;
    QPointer<QWidget> m_container;
    bool m_held = false;
};

class VEXOTucaoEditMenuViewDelegate {
public:
    virtual ~VEXOTucaoEditMenuViewDelegate() = default;
    virtual void cancleEditTuCao() = 0;
    virtual void deleteTuCaoView() = 0;
    virtual void confirmPubTuCao() = 0;
};

// The fan of five buttons beside a comment in edit: confirm (5000), delete
// (5001), cancel (5002), move (5003) and resize (5004). It covers the
// screen, carries the bubble and a 245 x 245 fan container turned towards
// the free side of the screen. A long press on move drags the fan with the
// bubble. A long press on resize takes the handle under the finger: the
// bubble's right and bottom edges follow the finger's way (right wider,
// down taller, left narrower, up shorter), between one narrow column and
// one line of its text and never shorter than its text; the handle goes
// back into the fan when the finger lifts. Steps that would put any part of
// the bubble or the fan off the screen are refused, and so are resizes that
// would run the bubble under the fan's buttons. The bubble's screen
// rectangle is kept here; the editor converts it to the page image when it
// sends.
class VEXOTucaoEditMenuView : public QWidget, public TucaoMenuItemDelegate {
    Q_OBJECT
public:
    VEXOTucaoEditMenuView(const QRect& frame, qreal rotation, const QPointF& startPoint, TucaoView* bubble,
        QWidget* parent = nullptr);
    ~VEXOTucaoEditMenuView() override;

    static constexpr int kFirstItemTag = 5000;
    static constexpr int kItemCount = 5;
    static constexpr int kContainerSize = 245;
    static constexpr double kFanStep = 0.026;

    // Turns a point about a centre; a positive angle turns clockwise on the
    // screen (whose y axis points down).
    static QPointF rotatePointAboutCenter(const QPointF& point, const QPointF& centre, qreal angle);
    // The fan's turn for a spot on the screen (the splits are not the
    // screen's centre): 0, pi/2, pi or 3pi/2.
    static qreal rotationForPoint(const QPointF& point, bool landscape);
    // The fan container's frame and the fan centre inside it for a turn and
    // the bubble's top left.
    static QRect containerFrame(qreal rotation, const QPoint& topLeft, QPointF* fanCentre = nullptr);
    // Where item `index` of `count` comes to rest, `radius` from the centre.
    static QPointF itemPoint(int index, int count, qreal radius, const QPointF& centre, qreal rotation);
    // The screen frames of the five items at rest, for a fan turned by
    // `rotation` beside a bubble whose top left is `topLeft`.
    static QList<QRectF> itemRestFrames(qreal rotation, const QPoint& topLeft);
    // Whether a bubble at `bubble` leaves the text clear of the items of its
    // fan (the fan stands at the bubble's top left).
    static bool isClearOfFan(const QRectF& bubble, qreal rotation);

    void setDelegate(VEXOTucaoEditMenuViewDelegate* delegate) { m_delegate = delegate; }
    TucaoView* tucaoView() const { return m_tucaoView; }
    QWidget* moveableView() const { return m_moveableView; }
    VEXOTucaoMenuItem* item(int index) const;
    qreal rotateAngle() const { return m_rotateAngle; }
    QPointF fanCentre() const { return m_startPoint; }
    // The bubble's rectangle on the screen, as the moves and resizes left it.
    VEXOScreenRect screenRect() const { return m_screenRect; }

    void setExpanding(bool expanding);
    bool isExpanding() const { return m_expanding; }
    bool isFanAnimating() const { return m_timer.isActive(); }

    // The long-press steps (the recogniser calls them; public for the
    // keyboard-free tests of the refusals).
    void pressBegan(const QPointF& point);
    void pressChanged(const QPointF& point);
    void pressEnded();

    void optionBtnTouchDown(int index) override;
    void optionBtnClick(int index) override;

private:
    void initMenuArray();
    void expandStep();
    void closeStep();
    void moveBy(const QPointF& delta);
    void resizeTo(const QPointF& finger);
    void returnHandle(VEXOTucaoMenuItem* handle);
    void applyBubbleFrame(const QRectF& frame);

    VEXOTucaoEditMenuViewDelegate* m_delegate = nullptr;
    QList<VEXOTucaoMenuItem*> m_menusArray;
    QWidget* m_moveableView = nullptr;
    TucaoView* m_tucaoView = nullptr;
    qreal m_rotateAngle = 0;
    QPointF m_startPoint;
    QPointF m_beginTouchDownPoint;
    // Where the resize press began, and the bubble's rectangle then: the
    // bubble's size follows the finger's whole way from there.
    QPointF m_resizeStartPoint;
    VEXOScreenRect m_resizeStartRect;
    QPointer<VEXOTucaoMenuItem> m_menuItem;
    int m_flag = 0;
    QTimer m_timer;
    bool m_expanding = false;
    VEXOScreenRect m_screenRect;
    platform::LongPressGestureRecognizer* m_longPress = nullptr;
};
