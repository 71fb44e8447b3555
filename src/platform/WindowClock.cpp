#include "platform/WindowClock.h"

#include "platform/ThreadHandOff.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPointer>

#ifdef INKFOX_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform {

namespace {

struct Question {
    QPointer<QObject> context;
    std::function<void(qint64)> answer;
};

// The presses the window system handed over lately, oldest first.
constexpr qsizetype kKeptPresses = 32;

struct Clock {
    QList<Question> asked; // oldest first: the answers come in that order
    QList<qint64> presses;
    WindowClock::StandIn* standIn = nullptr;
};

Clock& theClock()
{
    static Clock clock;
    return clock;
}

#ifdef INKFOX_HAVE_XCB

// The X server's clock, asked through Qt's connection: a zero-length
// append to a property of a window of our own makes the server send a
// PropertyNotify stamped with its time, behind every event it sent before.
// The same connection's presses are noted as they come (core events, or
// XInput 2 device events where Qt uses them), before Qt hands them on.
class XcbClock : public QAbstractNativeEventFilter {
public:
    // Made once the app's window system is up (null before, and where it
    // is not X11). It lives as long as the process: Qt's connection does.
    static XcbClock* instance()
    {
        static XcbClock* clock = nullptr;
        static bool settled = false;
        if (settled)
            return clock;
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app || QGuiApplication::platformName().isEmpty())
            return nullptr;
        settled = true;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection || xcb_connection_has_error(connection))
            return nullptr;
        auto* made = new XcbClock(connection);
        if (!made->m_window) {
            delete made;
            return nullptr;
        }
        app->installNativeEventFilter(made);
        clock = made;
        return clock;
    }

    void ask()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        Q_UNUSED(result);
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
#ifdef INKFOX_THREAD_SANITIZER
        // Qt's reader thread made the event under the connection's I/O lock
        // and handed it over through Qt's own queue, out of the sanitizer's
        // sight; a flush takes that lock too, which orders the making before
        // the reads below.
        xcb_flush(m_connection);
#endif
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window != m_window || notify->atom != m_atom)
                return false;
            WindowClock::answer(qint64(notify->time));
            return true;
        }
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if (press->detail == XCB_BUTTON_INDEX_1)
                WindowClock::handOverPress(qint64(press->time));
            return false;
        }
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (!m_xinput || generic->extension != m_xinput)
                return false;
            // XInput 2's device events begin alike: the event type, the
            // device, the time, then the button (or the touch's number).
            struct DeviceEvent {
                uint8_t response_type;
                uint8_t extension;
                uint16_t sequence;
                uint32_t length;
                uint16_t event_type;
                uint16_t deviceid;
                uint32_t time;
                uint32_t detail;
            };
            constexpr uint16_t kButtonPress = 4; // XI_ButtonPress
            constexpr uint16_t kTouchBegin = 18; // XI_TouchBegin
            const auto* device = reinterpret_cast<const DeviceEvent*>(event);
            if ((device->event_type == kButtonPress && device->detail == 1) || device->event_type == kTouchBegin)
                WindowClock::handOverPress(qint64(device->time));
            return false;
        }
        default:
            return false;
        }
    }

private:
    explicit XcbClock(xcb_connection_t* connection)
        : m_connection(connection)
    {
        // Once, at the first question: the name of the property and the
        // number of the XInput extension.
        static const char kName[] = "_INKFOX_WINDOW_CLOCK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(kName)), kName), nullptr);
        static const char kXInput[] = "XInputExtension";
        xcb_query_extension_reply_t* xinput = xcb_query_extension_reply(m_connection,
            xcb_query_extension(m_connection, uint16_t(std::strlen(kXInput)), kXInput), nullptr);
        if (xinput && xinput->present)
            m_xinput = xinput->major_opcode;
        std::free(xinput);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (!atom || !screen) {
            std::free(atom);
            return;
        }
        m_atom = atom->atom;
        std::free(atom);
        // Never shown; it only hears of changes to its own properties.
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = 0;
    uint8_t m_xinput = 0;
};

#endif

// The presses are noted from the first pass of the event loop on, before
// any input is read: a press made before the first question counts too.
void watchFromStart()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { WindowClock::canAsk(); }, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(watchFromStart)

} // namespace

bool WindowClock::canAsk()
{
    if (theClock().standIn)
        return true;
#ifdef INKFOX_HAVE_XCB
    return XcbClock::instance() != nullptr;
#else
    return false;
#endif
}

bool WindowClock::ask(QObject* context, std::function<void(qint64 stamp)> answer)
{
    if (!context || !answer || !canAsk())
        return false;
    Clock& clock = theClock();
    clock.asked.append({ context, std::move(answer) });
    if (clock.standIn) {
        clock.standIn->ask();
        return true;
    }
#ifdef INKFOX_HAVE_XCB
    XcbClock::instance()->ask();
#endif
    return true;
}

bool WindowClock::pressHandedOver(qint64 after, qint64 upTo)
{
    for (const qint64 stamp : std::as_const(theClock().presses)) {
        if (stamp > after && stamp <= upTo)
            return true;
    }
    return false;
}

void WindowClock::setStandIn(StandIn* standIn)
{
    Clock& clock = theClock();
    clock.standIn = standIn;
    // Questions put to the other window system get no answer here.
    clock.asked.clear();
    clock.presses.clear();
}

void WindowClock::handOverPress(qint64 stamp)
{
    QList<qint64>& presses = theClock().presses;
    presses.append(stamp);
    if (presses.size() > kKeptPresses)
        presses.removeFirst();
}

void WindowClock::answer(qint64 stamp)
{
    Clock& clock = theClock();
    if (clock.asked.isEmpty())
        return;
    const Question question = clock.asked.takeFirst();
    if (question.context)
        question.answer(stamp);
}

} // namespace platform
