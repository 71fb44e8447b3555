/*
 * Keeps a stack of screens as guarded pointers, so a screen deleted elsewhere becomes a null entry
 * that prune() drops and the getters skip. A push or pop updates the stack and sends the
 * will-appear and will-disappear calls first. It then either finishes at once or runs a slide
 * whose completion calls finishPush or finishPop. Those finish steps read the stack as it is by
 * then, so a push or pop started during a slide leaves only the current top shown and told it
 * appeared. showEvent and hideEvent send the calls for showing and hiding this view, guarded by
 * m_appeared.
 */
#include "platform/NavigationController.h"

#include "platform/Animation.h"

#include <QResizeEvent>

namespace platform {

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : QWidget(parent)
{
    // The first screen builds its views when this view is first shown, once
    // it has its size.
    if (root) {
        root->setParent(this);
        root->setGeometry(rect());
        m_stack.append(root);
        root->show();
    }
}

NavigationController::~NavigationController() = default;

// Each public entry point calls this before reading sizes or indices, so they count only live
// screens.
void NavigationController::prune()
{
    m_stack.removeAll(QPointer<ViewController>());
}

QList<ViewController*> NavigationController::viewControllers() const
{
    QList<ViewController*> out;
    for (const QPointer<ViewController>& screen : m_stack) {
        if (screen)
            out.append(screen.data());
    }
    return out;
}

ViewController* NavigationController::topViewController() const
{
    // Scans from the end, so a deleted top falls back to the highest live screen; on an empty or
    // all-deleted stack the result is null.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

ViewController* NavigationController::rootViewController() const
{
    for (const QPointer<ViewController>& screen : m_stack) {
        if (screen)
            return screen.data();
    }
    return nullptr;
}

void NavigationController::pushViewController(ViewController* screen, bool animated)
{
    prune();
    // Pushing a screen already in the stack would list it twice, so it is ignored.
    if (!screen || m_stack.contains(screen))
        return;
    QPointer<ViewController> from = topViewController();
    QPointer<ViewController> to = screen;
    const QRect frame = rect();
    screen->setParent(this);
    // When animated, the screen starts one width to the right, e.g. at x = 400 in a 400-wide view,
    // and slides to x = 0 while the old top moves to x = -133.
    screen->setGeometry(animated ? frame.translated(frame.width(), 0) : frame);
    m_stack.append(screen);
    // The view is loaded before viewWillAppear, so the screen's views exist when it is told it
    // will appear.
    screen->loadViewIfNeeded();
    if (from)
        from->viewWillDisappear(animated);
    screen->viewWillAppear(animated);
    screen->show();
    screen->raise();
    if (!animated) {
        finishPush(from, to, false);
        return;
    }
    // The lambdas capture guarded pointers, so a screen deleted during the slide is skipped rather
    // than touched.
    platform::animate(
        this, kSlideSeconds, Curve::EaseInOut,
        [from, to, frame](Animator& a) {
            if (to)
                a.geometry(to, frame);
            if (from)
                a.geometry(from, frame.translated(-frame.width() / 3, 0));
        },
        [this, from, to](bool) { finishPush(from, to, true); });
}

void NavigationController::finishPush(QPointer<ViewController> from, QPointer<ViewController> to, bool animated)
{
    // A later push or pop may have changed the stack meanwhile: only the
    // screen still on top is shown.
    ViewController* top = topViewController();
    if (from && from != top) {
        from->hide();
        // Clears the offset the slide left, so the hidden screen again fills this view.
        from->setGeometry(rect());
        from->viewDidDisappear(animated);
    }
    if (to && to == top) {
        to->setGeometry(rect());
        to->viewDidAppear(animated);
    }
}

ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    prune();
    // The root is never popped: with fewer than two live screens nothing happens.
    if (m_stack.size() < 2)
        return nullptr;
    // The pointer stays valid until the event loop runs the deleteLater issued by finishPop.
    ViewController* top = m_stack.last().data();
    popTo(int(m_stack.size()) - 1, animated);
    return top;
}

void NavigationController::popToViewController(ViewController* screen, bool animated)
{
    prune();
    const int index = int(m_stack.indexOf(screen));
    if (index < 0)
        return;
    // Keeps the screen and everything under it; when it is already on top, keepCount equals the
    // size and popTo does nothing.
    popTo(index + 1, animated);
}

void NavigationController::popToRootViewControllerAnimated(bool animated)
{
    prune();
    // A keepCount of 1 keeps only the root.
    popTo(1, animated);
}

void NavigationController::popTo(int keepCount, bool animated)
{
    // At least the root must stay and at least one screen must go.
    if (keepCount < 1 || keepCount >= m_stack.size())
        return;
    // Example: stack [A, B, C, D] with keepCount 2 gives removed [C, D], from D and to B; C is
    // hidden at once and only D slides out.
    QList<QPointer<ViewController>> removed = m_stack.mid(keepCount);
    m_stack.resize(keepCount);
    QPointer<ViewController> from = removed.last();
    QPointer<ViewController> to = m_stack.last();
    const QRect frame = rect();
    // The screens between the top and the one revealed leave at once.
    for (const QPointer<ViewController>& screen : removed) {
        if (screen && screen != from)
            screen->hide();
    }
    if (from)
        from->viewWillDisappear(animated);
    if (to) {
        to->viewWillAppear(animated);
        // The revealed screen starts a third of a width to the left, where a push left it, and
        // slides back to x = 0.
        to->setGeometry(animated ? frame.translated(-frame.width() / 3, 0) : frame);
        to->show();
    }
    // Raised so the leaving screen stays above the revealed one during the slide.
    if (from)
        from->raise();
    if (!animated) {
        finishPop(from, to, removed, false);
        return;
    }
    platform::animate(
        this, kSlideSeconds, Curve::EaseInOut,
        [from, to, frame](Animator& a) {
            if (to)
                a.geometry(to, frame);
            if (from)
                a.geometry(from, frame.translated(frame.width(), 0));
        },
        [this, from, to, removed](bool) { finishPop(from, to, removed, true); });
}

void NavigationController::finishPop(QPointer<ViewController> from, QPointer<ViewController> to,
    QList<QPointer<ViewController>> removed, bool animated)
{
    if (from) {
        from->hide();
        from->viewDidDisappear(animated);
    }
    for (const QPointer<ViewController>& screen : removed) {
        // Pushed again meanwhile: it stays.
        if (screen && !m_stack.contains(screen))
            screen->deleteLater();
    }
    // The revealed screen is told it appeared only if nothing was pushed over it during the slide.
    if (to && to == topViewController()) {
        to->setGeometry(rect());
        to->viewDidAppear(animated);
    }
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden screens get the new size too, so a later reveal starts from the current frame.
    for (const QPointer<ViewController>& screen : m_stack) {
        if (screen)
            screen->setGeometry(rect());
    }
}

void NavigationController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Appearance calls go out only on the first show after creation or after a non-spontaneous
    // hide.
    if (m_appeared)
        return;
    m_appeared = true;
    if (ViewController* top = topViewController()) {
        top->setGeometry(rect());
        top->loadViewIfNeeded();
        top->viewWillAppear(false);
        top->viewDidAppear(false);
    }
}

void NavigationController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hides the window system reports as spontaneous leave m_appeared set, so the next show sends
    // no second pair of appearance calls.
    if (!m_appeared || event->spontaneous())
        return;
    m_appeared = false;
    if (ViewController* top = topViewController()) {
        top->viewWillDisappear(false);
        top->viewDidDisappear(false);
    }
}

} // namespace platform
