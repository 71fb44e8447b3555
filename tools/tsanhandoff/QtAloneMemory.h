#pragma once

class QImage;

namespace tsanhandoff {

// Before and after the destruction of a QImage that goes through the
// dynamic linker (ImageEnds.cpp): a picture told as Qt's alone that goes
// with it is kept out of use for the rest of the process (see the .cpp).
struct ToldGoing {
    const void* begin = nullptr;
    unsigned long bytes = 0;
};
ToldGoing imageGoing(QImage* image);
void imageGone(const ToldGoing& going);

} // namespace tsanhandoff
