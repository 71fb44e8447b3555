#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the app's screens, by the file names the screens use
// ("tabbarrecomment.png", "bigone.jpg"). Every view of src/app loads its
// pictures through this one function.
QPixmap vexoImageNamed(const QString& name);
