#include "store/VEXOBookshelfPendingDeletes.h"

#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "state/VEXOFolderLayout.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Which copies a write kept. Reading merges the two, so a record is kept
// when either copy holds it, and gone only when neither does.
struct Stored {
    bool first = false;
    bool second = false;
    bool either() const { return first || second; }
    bool both() const { return first && second; }
};

// Writes both copies, at `path` and `copy` (none: the first stands alone);
// on any thread.
Stored store(const QJsonArray& items, const QString& path, const QString& copy);
// The same on the shared DiskWriter; `done` as remember() tells it.
void storeLater(const QJsonArray& items, bool (*kept)(const Stored&), QObject* context = nullptr,
    std::function<void(bool)> done = {});

const QString kKey = QStringLiteral("Deletes");
const QString kUserId = QStringLiteral("userId");
const QString kRecord = QStringLiteral("record");

const QString kWhat = QStringLiteral("pending shelf deletes");

// The records of one copy, as far as they read. A copy that does not read,
// or reads in another shape, is kept aside; `*damaged` says so. The loss is
// the caller's to tell: the other copy may hold every record.
QJsonArray readCopy(const QString& path, bool* damaged)
{
    *damaged = false;
    if (path.isEmpty())
        return {};
    const platform::KeyedArchive::Reading reading
        = platform::KeyedArchive::readRootObject(kKey, path, kWhat, platform::Telling::Quietly);
    *damaged = reading.state == platform::KeyedArchive::Reading::State::Damaged;
    if (reading.state == platform::KeyedArchive::Reading::State::Whole && !reading.root.isUndefined()
        && !reading.root.isArray()) {
        qWarning() << "pending shelf deletes of the wrong shape:" << path;
        platform::keepDamagedFileAside(path, kWhat, platform::Telling::Quietly);
        *damaged = true;
        return {};
    }
    QJsonArray items;
    for (const QJsonValue& value : reading.root.toArray()) {
        const QJsonObject item = value.toObject();
        if (item.value(kUserId).isString() && item.value(kRecord).isString())
            items.append(item);
    }
    return items;
}

// Both copies, each record once, in the order kept.
QJsonArray load()
{
    bool firstDamaged = false;
    bool secondDamaged = false;
    QJsonArray items = readCopy(VEXOBookshelfPendingDeletes::file(), &firstDamaged);
    const QJsonArray first = items;
    const QJsonArray second = readCopy(VEXOBookshelfPendingDeletes::copyFile(), &secondDamaged);
    for (const QJsonValue& value : second) {
        if (!items.contains(value))
            items.append(value);
    }
    // One damaged copy is made whole again from the other without a word;
    // with both damaged, records may be gone.
    if (firstDamaged && secondDamaged)
        platform::LocalDataLosses::shared().note(kWhat);
    // A copy that lost records gets them back.
    if (items != first || items != second)
        storeLater(items, [](const Stored& stored) { return stored.both(); });
    return items;
}

Stored store(const QJsonArray& items, const QString& path, const QString& copy)
{
    Stored stored;
    stored.first = !path.isEmpty() && platform::KeyedArchive::archiveRootObject(items, kKey, path);
    // Without a second folder the first copy stands alone.
    stored.second = copy.isEmpty() ? stored.first : false;
    if (!copy.isEmpty()) {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        stored.second = platform::KeyedArchive::archiveRootObject(items, kKey, copy);
        if (!stored.second)
            qWarning() << "the second copy of the pending shelf deletes could not be written";
    }
    return stored;
}

void storeLater(const QJsonArray& items, bool (*kept)(const Stored&), QObject* context, std::function<void(bool)> done)
{
    const QString path = VEXOBookshelfPendingDeletes::file();
    const QString copy = VEXOBookshelfPendingDeletes::copyFile();
    QHash<QString, QByteArray> files;
    const QByteArray bytes = platform::KeyedArchive::archiveBytes(items, kKey);
    for (const QString& file : { path, copy }) {
        if (!file.isEmpty())
            files.insert(file, bytes);
    }
    platform::DiskWriter::shared().run([items, path, copy, kept] { return kept(store(items, path, copy)); }, files,
        context, std::move(done));
}

} // namespace

QString VEXOBookshelfPendingDeletes::file()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("BookshelfPendingDeletes.txt"));
}

// The second copy: a damaged file loses its records (a list cut short does
// not read at all), and a delete the site never heard of would bring the
// comic back at the next sync.
QString VEXOBookshelfPendingDeletes::copyFile()
{
    const QString folder = VEXOFolderLayout::getSupportDataDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("BookshelfPendingDeletes.txt");
}

void VEXOBookshelfPendingDeletes::remember(const QString& userId, const QString& record, QObject* context,
    std::function<void(bool kept)> done)
{
    if (record.isEmpty() || recordsOf(userId).contains(record)) {
        // Nothing to write; told in turn, after the writes asked before.
        platform::DiskWriter::shared().run([] { return true; }, {}, context, std::move(done));
        return;
    }
    QJsonArray items = load();
    items.append(QJsonObject { { kUserId, userId }, { kRecord, record } });
    storeLater(items, [](const Stored& stored) { return stored.either(); }, context, std::move(done));
}

QStringList VEXOBookshelfPendingDeletes::recordsOf(const QString& userId)
{
    QStringList records;
    for (const QJsonValue& value : load()) {
        const QJsonObject item = value.toObject();
        if (item.value(kUserId).toString() == userId && item.value(kRecord).isString())
            records.append(item.value(kRecord).toString());
    }
    return records;
}

void VEXOBookshelfPendingDeletes::forget(const QString& userId, const QStringList& records)
{
    if (records.isEmpty())
        return;
    const QJsonArray items = load();
    QJsonArray kept;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.value(kUserId).toString() == userId && records.contains(item.value(kRecord).toString()))
            continue;
        kept.append(item);
    }
    if (kept.size() != items.size())
        storeLater(kept, [](const Stored& stored) { return stored.both(); });
}
