#include "common/VEXOAlertQueue.h"

#include "platform/AlertView.h"

#include <QList>
#include <QPointer>

namespace {

struct Line {
    // Shown through the line and not answered yet.
    QList<QPointer<platform::AlertView>> open;
    QList<QPointer<platform::AlertView>> waiting;
    // From a first notice until the line is empty again.
    bool oneAtATime = false;
};

Line& line()
{
    static Line theLine;
    return theLine;
}

void showOnTheLine(platform::AlertView* alert);

void answered(platform::AlertView* alert)
{
    Line& l = line();
    l.open.removeIf([alert](const QPointer<platform::AlertView>& a) { return !a || a == alert; });
    if (!l.open.isEmpty())
        return;
    while (!l.waiting.isEmpty()) {
        const QPointer<platform::AlertView> next = l.waiting.takeFirst();
        if (next) { // not gone with its window meanwhile
            showOnTheLine(next);
            return;
        }
    }
    l.oneAtATime = false;
}

void showOnTheLine(platform::AlertView* alert)
{
    line().open.append(alert);
    // Answered: told at the tap; gone without an answer (its window
    // closed): told when destroyed. Whichever comes first moves the line.
    QObject::connect(alert, &platform::AlertView::clicked, alert, [alert] { answered(alert); });
    QObject::connect(alert, &QObject::destroyed, [alert] { answered(alert); });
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
    l.open.removeIf([](const QPointer<platform::AlertView>& a) { return !a; });
    if (l.open.isEmpty() && l.waiting.isEmpty()) {
        showOnTheLine(alert);
        return;
    }
    // Made with a window as parent it would show with it: kept hidden.
    alert->hide();
    l.waiting.append(alert);
}

int VEXOAlertQueue::waitingCount()
{
    int n = 0;
    for (const QPointer<platform::AlertView>& a : std::as_const(line().waiting))
        n += !a.isNull();
    return n;
}
