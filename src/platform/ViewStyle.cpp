/*
 * Paints a view's background through its palette's Window role and auto-fill, and records the
 * colour set in a property that backgroundColor reads back.
 */
#include "platform/ViewStyle.h"

#include <QPalette>
#include <QWidget>

namespace platform {

void setBackgroundColor(QWidget* view, const QColor& color)
{
    if (!view)
        return;
    // Zero alpha means none: filling stops and the record is cleared, so reading back gives
    // transparent.
    if (color.alpha() == 0) {
        view->setAutoFillBackground(false);
        view->setProperty("platformBackground", QVariant());
        return;
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    view->setProperty("platformBackground", color);
}

QColor backgroundColor(const QWidget* view)
{
    if (!view)
        return Qt::transparent;
    const QVariant stored = view->property("platformBackground");
    return stored.isValid() ? stored.value<QColor>() : QColor(Qt::transparent);
}

} // namespace platform
