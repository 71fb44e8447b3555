// In a build under ThreadSanitizer, every window's backing store is told to
// the sanitizer as Qt's own memory (see touchedByQtAlone) as the window is
// about to be painted: Qt's painting pool fills it beside the main thread,
// ordered inside Qt. The app's window and the windows the suites show
// alike; other builds have nothing here.

#include "platform/ThreadHandOff.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

namespace platform {

namespace {

#ifdef INKFOX_THREAD_SANITIZER
class WindowStoreTeller : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (deliveredEventType(event) != QEvent::UpdateRequest || !watched->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (QBackingStore* store = window->backingStore()) {
            if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice()))
                touchedByQtAlone(image->constBits(), image->sizeInBytes());
        }
        return false;
    }
};

void tellWindowStores()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new WindowStoreTeller(app));
}

Q_COREAPP_STARTUP_FUNCTION(tellWindowStores)
#endif

} // namespace

} // namespace platform
