#include "app/VEXOAppImages.h"

QPixmap vexoImageNamed(const QString& name)
{
    // The picture library is not part of the program yet: screens show
    // their plain colours and titles until it is.
    Q_UNUSED(name);
    return QPixmap();
}
