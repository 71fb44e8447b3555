/*
 * Turns a left-button press and release that ends inside the thumbnail into one call to the
 * delegate, when one is set.
 */
#include "account/VEXOThemeImageView.h"

#include <QMouseEvent>

VEXOThemeImageView::VEXOThemeImageView(QWidget* parent)
    : platform::ImageView(parent)
{
    setUserInteractionEnabled(true);
}

void VEXOThemeImageView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void VEXOThemeImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // The position is in the view's own coordinates, so a release dragged off the view, e.g. at x
    // = -3, calls nothing.
    if (event->button() == Qt::LeftButton && at.x() >= 0 && at.x() <= width() && at.y() >= 0
        && at.y() <= height() && m_delegate)
        m_delegate->themeImage(this);
}
