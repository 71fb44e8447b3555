/*
 * Holds work in one static queue from hold() until release(), which then runs it in the order it
 * arrived; while nothing holds, whenShown runs work at once.
 */
#include "platform/FirstFrame.h"

#include <QList>

namespace platform {

namespace {

struct Hold {
    bool held = false;
    QList<std::function<void()>> waiting;
};

Hold& theHold()
{
    static Hold hold;
    return hold;
}

} // namespace

void FirstFrame::hold()
{
    // A plain flag, not a count: holding twice still needs only one release.
    theHold().held = true;
}

void FirstFrame::release()
{
    Hold& h = theHold();
    h.held = false;
    // Work may add work: taken in turns until none is left.
    while (!h.waiting.isEmpty()) {
        const std::function<void()> work = h.waiting.takeFirst();
        work();
    }
}

bool FirstFrame::isHeld()
{
    return theHold().held;
}

void FirstFrame::whenShown(std::function<void()> work)
{
    if (!work)
        return;
    if (theHold().held)
        theHold().waiting.append(std::move(work));
    else
        work();
}

} // namespace platform
