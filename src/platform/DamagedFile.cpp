/*
 * Sets aside files that could not be read and keeps the list of local losses the user has not yet
 * heard of. Both setting-aside paths pick a free timestamped name beside the file and then note
 * the loss, unless told to keep quiet. Notes from any thread go into one mutex-guarded list, each
 * kind once, and a queued noted() on the main thread lets the user interface take them with
 * takeUnannounced(). Empty files wait in a second list until setHomeRanBefore() says whether they
 * count as losses.
 */
#include "platform/DamagedFile.h"

#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <optional>
#include <utility>

namespace platform {

namespace {

// One mutex guards both lists and the flag below, since notes may come from any thread.
QMutex s_lossMutex;
QStringList s_unannounced;
QStringList s_foundEmpty;
// Unset until setHomeRanBefore() runs; while unset, noteFoundEmpty() holds its kinds in
// s_foundEmpty.
std::optional<bool> s_homeRanBefore;

QString asideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".broken-") + stamp;
    QString target = base;
    // A dangling symlink reads as not existing, so isSymLink() keeps it from being taken; a second
    // clash in the same second gives "<base>-2", then "-3".
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return target;
}

} // namespace

QString keepDamagedFileAside(const QString& path, const QString& what, Telling telling)
{
    const QString target = asideName(path);
    // QDir::rename moves a folder as well as a file.
    if (!QDir().rename(path, target)) {
        qWarning().noquote() << "damaged" << what << path << "could not be moved aside; it is left as it is";
        // The loss is still told when the move fails, since the record stays unreadable.
        if (telling == Telling::Tell)
            LocalDataLosses::shared().note(what);
        return {};
    }
    if (telling == Telling::Tell) {
        qWarning().noquote() << "damaged" << what << path << "kept aside as" << target;
        LocalDataLosses::shared().note(what);
    } else {
        qWarning().noquote() << "damaged" << what << path << "kept aside as" << target
                             << "(restored from its second copy)";
    }
    return target;
}

QString replaceDamagedFileAside(const QString& path, const QString& what, const QByteArray& kept)
{
    const QString target = asideName(path);
    // The shape alone is no loss to a power cut: no sync for it.
    if (!writeWholeFileWithoutSync(target, kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "damaged" << what << path << "could not be set aside; it is left as it is";
        LocalDataLosses::shared().note(what);
        return {};
    }
    const bool removed = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed) {
        // The removal failed, so the copy just written goes too and nothing is left changed.
        QFile::remove(target);
        qWarning().noquote() << "damaged" << what << path << "could not be set aside; it is left as it is";
        LocalDataLosses::shared().note(what);
        return {};
    }
    qWarning().noquote() << "damaged" << what << path << "set aside as" << target << "without its values";
    LocalDataLosses::shared().note(what);
    return target;
}

LocalDataLosses& LocalDataLosses::shared()
{
    static LocalDataLosses* const instance = [] {
        auto* losses = new LocalDataLosses;
        // Lives on the main thread, so that noted() reaches it there.
        if (QCoreApplication::instance())
            losses->moveToThread(QCoreApplication::instance()->thread());
        return losses;
    }();
    return *instance;
}

void LocalDataLosses::note(const QString& what)
{
    {
        QMutexLocker lock(&s_lossMutex);
        if (!s_unannounced.contains(what))
            s_unannounced.append(what);
    }
    // Queued even on the main thread, so noted() comes after the caller returns; every call emits,
    // even for a kind already listed.
    QMetaObject::invokeMethod(this, [this] { emit noted(); }, Qt::QueuedConnection);
}

void LocalDataLosses::noteFoundEmpty(const QString& what)
{
    bool loss = false;
    {
        QMutexLocker lock(&s_lossMutex);
        if (!s_homeRanBefore) {
            if (!s_foundEmpty.contains(what))
                s_foundEmpty.append(what);
            return;
        }
        // Once known, an empty file is noted at once when the home ran before and dropped
        // otherwise.
        loss = *s_homeRanBefore;
    }
    if (loss)
        note(what);
}

void LocalDataLosses::setHomeRanBefore(bool ranBefore)
{
    QStringList held;
    {
        QMutexLocker lock(&s_lossMutex);
        s_homeRanBefore = ranBefore;
        held = std::exchange(s_foundEmpty, {});
    }
    // A first start drops the held kinds: empty files there are no loss.
    if (!ranBefore)
        return;
    for (const QString& what : held)
        note(what);
}

QStringList LocalDataLosses::takeUnannounced()
{
    QMutexLocker lock(&s_lossMutex);
    return std::exchange(s_unannounced, {});
}

} // namespace platform
