#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

// Takes the system browser's place (QDesktopServices::setUrlHandler with
// the slot "open") and keeps every address the app asked it to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace testsupport
