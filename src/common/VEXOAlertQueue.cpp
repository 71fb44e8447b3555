#include "common/VEXOAlertQueue.h"

#include "platform/AlertView.h"

#include <QList>
#include <QPointer>

namespace {

// Held as QObjects: an alert is answered also as it is destroyed, when it is
// no AlertView any more, and taking a QPointer<AlertView> to it then casts
// it down to a type it has left.
using Held = QPointer<QObject>;

struct Line {
    // Shown through the line and not answered yet.
    QList<Held> open;
    QList<Held> waiting;
    // From a first notice until the line is empty again.
    bool oneAtATime = false;
};

Line& line()
{
    static Line theLine;
    return theLine;
}

void showOnTheLine(platform::AlertView* alert);

void answered(const QObject* alert)
{
    Line& l = line();
    l.open.removeIf([alert](const Held& a) { return !a || a.data() == alert; });
    if (!l.open.isEmpty())
        return;
    while (!l.waiting.isEmpty()) {
        const Held next = l.waiting.takeFirst();
        if (auto* alert = qobject_cast<platform::AlertView*>(next.data())) { // not gone with its window meanwhile
            showOnTheLine(alert);
            return;
        }
    }
    l.oneAtATime = false;
}

void showOnTheLine(platform::AlertView* alert)
{
    QObject* held = alert;
    line().open.append(held);
    // Answered: told at the tap; gone without an answer (its window
    // closed): told when destroyed. Whichever comes first moves the line.
    QObject::connect(alert, &platform::AlertView::clicked, alert, [held] { answered(held); });
    QObject::connect(alert, &QObject::destroyed, [held] { answered(held); });
    alert->show();
}

} // namespace

void VEXOAlertQueue::showFirst(platform::AlertView* notice)
{
    if (!notice)
        return;
    line().oneAtATime = true;
    showOnTheLine(notice);
}

void VEXOAlertQueue::show(platform::AlertView* alert)
{
    if (!alert)
        return;
    Line& l = line();
    if (!l.oneAtATime) {
        alert->show();
        return;
    }
    l.open.removeIf([](const Held& a) { return !a; });
    if (l.open.isEmpty() && l.waiting.isEmpty()) {
        showOnTheLine(alert);
        return;
    }
    // Made with a window as parent it would show with it: kept hidden.
    alert->hide();
    l.waiting.append(static_cast<QObject*>(alert));
}

int VEXOAlertQueue::waitingCount()
{
    int n = 0;
    for (const Held& a : std::as_const(line().waiting))
        n += !a.isNull();
    return n;
}
