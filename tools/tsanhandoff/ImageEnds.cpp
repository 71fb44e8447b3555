// Linked into every program of the ThreadSanitizer build with the rest of
// this library (CMakeLists.txt), so that the dynamic linker finds this
// function before Qt's own.
//
// A QImage's destructor as Qt's platform plugins and our code call it (a
// backing store resized or closed drops its picture through it): a picture
// told as Qt's alone is kept out of use as it goes (QtAloneMemory.cpp).
// Defined by its linker name in a file that does not see QImage's class,
// which declares the destructor itself.

#include "QtAloneMemory.h"

#include <dlfcn.h>

extern "C" void _ZN6QImageD1Ev(QImage* image)
{
    using Destructor = void (*)(QImage*);
    static const auto own = reinterpret_cast<Destructor>(dlvsym(RTLD_NEXT, "_ZN6QImageD1Ev", "Qt_6"));
    const tsanhandoff::ToldGoing going = tsanhandoff::imageGoing(image);
    own(image);
    tsanhandoff::imageGone(going);
}
