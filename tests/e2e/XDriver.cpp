/*
 * Opens one connection to an X display that must offer XTEST, and uses it to fake pointer and key
 * input, read the root window into a QImage, watch for windows being mapped and ask a titled
 * window to close. Every input and screen method does nothing, or returns false or an empty image,
 * until open() has succeeded. open() and the destructor both call close() first, so at most one
 * connection is held. After each faked press, move or release, flush() syncs with the server, so
 * the events arrive in order before the caller looks at the screen. watchWindowMaps() has to come
 * before waitForWindowMap(), which turns the watching off again.
 */
#include "XDriver.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

XDriver::~XDriver()
{
    close();
}

bool XDriver::open(const QString& display)
{
    close();
    m_display = XOpenDisplay(display.toLocal8Bit().constData());
    if (!m_display)
        return false;
    // XTestQueryExtension needs these out-parameters, but only its yes or no is used.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        close();
        return false;
    }
    return true;
}

void XDriver::close()
{
    if (m_display)
        XCloseDisplay(m_display);
    m_display = nullptr;
}

void XDriver::flush()
{
    // XSync rather than XFlush: the server has taken the events in before
    // the next step looks at the screen.
    XSync(m_display, False);
}

QImage XDriver::screenshot() const
{
    if (!m_display)
        return {};
    const Window root = DefaultRootWindow(m_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, root, &attributes))
        return {};
    XImage* image = XGetImage(m_display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
        AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage shot(attributes.width, attributes.height, QImage::Format_RGB32);
    // Fast path for when the server's pixels already have RGB32's 0x00RRGGBB layout: each row is
    // copied whole, stepping by bytes_per_line because X rows may be padded.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff) {
        for (int y = 0; y < attributes.height; ++y)
            memcpy(shot.scanLine(y), image->data + y * image->bytes_per_line, size_t(attributes.width) * 4);
    } else {
        for (int y = 0; y < attributes.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
            for (int x = 0; x < attributes.width; ++x) {
                // The shifts place the masked bits at 16, 8 and 0, so with masks 0xff0000, 0xff00
                // and 0xff the pixel 0x123456 becomes red 0x12, green 0x34, blue 0x56.
                const unsigned long pixel = XGetPixel(image, x, y);
                line[x] = qRgb(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                    int(pixel & image->blue_mask));
            }
        }
    }
    // The XImage was only needed for the copy and is freed once shot holds the pixels.
    XDestroyImage(image);
    return shot;
}

void XDriver::tap(QPoint at)
{
    if (!m_display)
        return;
    // Screen -1 is the screen the pointer is on.
    XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
    flush();
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    flush();
    QThread::msleep(60);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    flush();
}

void XDriver::drag(QPoint from, QPoint to, int durationMs, int steps, int holdMs)
{
    if (!m_display)
        return;
    // Clamped to at least one step, so the divisions below never divide by zero.
    steps = qMax(1, steps);
    XTestFakeMotionEvent(m_display, -1, from.x(), from.y(), CurrentTime);
    flush();
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    flush();
    for (int i = 1; i <= steps; ++i) {
        // Pointer moves paced like a finger's, so that the app's gestures
        // measure a real speed.
        QThread::msleep(qMax(1, durationMs / steps));
        // Going from (800,400) to (200,400) in 12 steps, step 6 lands on (500,400) and the last
        // step lands exactly on to.
        const QPoint at = from + (to - from) * i / steps;
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        flush();
    }
    // The release comes 2 × holdMs after the last move, with one motion report at the same point
    // halfway through.
    if (holdMs > 0) {
        QThread::msleep(holdMs);
        // A still finger still reports where it is.
        XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
        flush();
        QThread::msleep(holdMs);
    }
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    flush();
}

void XDriver::watchWindowMaps()
{
    if (!m_display)
        return;
    // SubstructureNotifyMask on the root delivers MapNotify for the root's children, the top-level
    // windows.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

bool XDriver::waitForWindowMap(int timeoutMs, int minWidth)
{
    if (!m_display)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool mapped = false;
    while (!mapped && clock.elapsed() < timeoutMs) {
        // Polls with 2 ms sleeps instead of blocking in XNextEvent, so the timeout can end the
        // wait.
        if (!XPending(m_display)) {
            QThread::msleep(2);
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != MapNotify)
            continue;
        XWindowAttributes attributes;
        // A map of a window narrower than minWidth, or one whose attributes cannot be read, is
        // skipped and the wait goes on.
        mapped = XGetWindowAttributes(m_display, event.xmap.window, &attributes) && attributes.width >= minWidth;
    }
    XSelectInput(m_display, DefaultRootWindow(m_display), NoEventMask);
    XSync(m_display, True); // what came meanwhile is of no use
    return mapped;
}

bool XDriver::key(const QString& keysymName, bool control)
{
    if (!m_display)
        return false;
    // An unknown name gives NoSymbol, and a keysym with no keycode in this keyboard map gives 0;
    // both return false before any key is sent.
    const KeySym sym = XStringToKeysym(keysymName.toLatin1().constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
    if (!code)
        return false;
    // Control goes down before the key and comes up after it, so the app sees the two held
    // together.
    const KeyCode ctrl = XKeysymToKeycode(m_display, XK_Control_L);
    if (control)
        XTestFakeKeyEvent(m_display, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    flush();
    QThread::msleep(30);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(m_display, ctrl, False, CurrentTime);
    flush();
    return true;
}

bool XDriver::type(const QString& text)
{
    for (const QChar c : text) {
        // Only ASCII letters and digits pass, and each such character is its own keysym name ("r",
        // "7"). The first refused character stops typing, and keys already sent stay sent.
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
        if (!key(QString(c)))
            return false;
    }
    return true;
}

namespace {

// Depth-first search through window's subtree for the first viewable window whose WM_NAME equals
// title exactly; returns 0 when there is none.
Window findTitled(Display* display, Window window, const QByteArray& title)
{
    // Only a window on show: the toolkit keeps hidden windows of the same
    // name (the client leader) that take no close request.
    XWindowAttributes attributes;
    char* name = nullptr;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
        && XFetchName(display, window, &name) && name) {
        const bool same = title == name;
        XFree(name);
        if (same)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findTitled(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

bool XDriver::closeWindow(const QString& title)
{
    if (!m_display)
        return false;
    const Window window = findTitled(m_display, DefaultRootWindow(m_display), title.toUtf8());
    if (!window)
        return false;
    // The event is zero-initialised so its unused data fields are 0. Format 32 makes data.l hold
    // longs: l[0] names the WM_DELETE_WINDOW protocol and l[1] is the timestamp.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the message goes to the client that created the window. True means
    // the request was sent, not that the window has closed.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    flush();
    return true;
}
