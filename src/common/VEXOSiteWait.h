#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace platform {
class ProgressHUD;
}

// What a screen shows while it waits on the site: a spinner with a text in
// the middle of the screen, from the moment its request goes out until the
// answer or the failure arrives. A slow answer (one that comes a byte at a
// time) would otherwise leave a blank panel for as long as it takes. The
// mark lets touches through, so tabs, pulls and the way back stay usable
// while it shows. It belongs to the screen that holds it: a child of that
// screen, gone with it.
class VEXOSiteWait {
public:
    VEXOSiteWait() = default;
    VEXOSiteWait(const VEXOSiteWait&) = delete;
    VEXOSiteWait& operator=(const VEXOSiteWait&) = delete;

    static QString defaultText() { return QStringLiteral("加载中..."); }

    // Shows the mark on `view` (keeps the one shown, brought to the front).
    void show(QWidget* view, const QString& text = defaultText());
    void hide();

private:
    QPointer<platform::ProgressHUD> m_mark;
};
