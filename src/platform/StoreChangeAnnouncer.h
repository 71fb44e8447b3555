#pragma once

#include "platform/StoreChanges.h"

#include <QObject>

namespace platform {

// The process-wide announcer of saves. Every context emits `contextDidSave`
// after a successful save, on the saving thread. Contexts made on the main
// thread listen and take the changes of other contexts in on the main
// thread; other observers (the download engine) may listen as well.
class StoreChangeAnnouncer : public QObject {
    Q_OBJECT
public:
    static StoreChangeAnnouncer* instance();

signals:
    void contextDidSave(const platform::StoreChanges& changes);

private:
    StoreChangeAnnouncer();
};

} // namespace platform
