#include "store/VEXOPersistenceManager.h"

#include "state/VEXOAppGlobalData.h"
#include "state/VEXOFolderLayout.h"
#include "model/VEXORecordArchive.h"
#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "platform/MainThread.h"
#include "store/VEXODatabaseManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kComicInfoName = QStringLiteral("comicInfo.txt");
const QString kChapterInfoName = QStringLiteral("chapterInfo.txt");
// The check of the scrambler numbers, in the comic-book folder
// (VEXOInstallNumbers::checkFile()).
const QString kScramblerCheckName = QStringLiteral("ScramblerCheck.txt");

// Joins a folder path (ending in "/") with a checked id and a suffix; empty
// when the folder is unknown or the id fails the check.
QString fileIn(const QString& folder, const QString& id, const QString& suffix)
{
    if (folder.isEmpty() || !VEXOPersistenceManager::isValidPathId(id))
        return {};
    return folder + id + suffix;
}

} // namespace

VEXOPersistenceManager& VEXOPersistenceManager::getPersistenceManager()
{
    static VEXOPersistenceManager instance;
    return instance;
}

VEXOPersistenceManager::VEXOPersistenceManager()
{
    if (!platform::isMainThread())
        qWarning() << "file store: made off the main thread; its database manager belongs to that thread";
    m_databaseManager = std::make_unique<VEXODatabaseManager>(dbFile());
}

VEXOPersistenceManager::~VEXOPersistenceManager() = default;

bool VEXOPersistenceManager::isValidPathId(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    // The file store's own files share their folders with files and folders
    // named by ids: a page id "chapterInfo" would make its comment file the
    // chapter's page list, a chapter id "comicInfo.txt" the comic record's
    // path a folder, a comic id "ScramblerCheck.txt" the check of the
    // scrambler numbers a comic folder. Case does not matter, for folders on file systems that
    // ignore it.
    for (const QString& reserved : reservedFileNames()) {
        if (id.compare(reserved, Qt::CaseInsensitive) == 0)
            return false;
        const QString stem = reserved.section(QLatin1Char('.'), 0, -2);
        if (!stem.isEmpty() && id.compare(stem, Qt::CaseInsensitive) == 0)
            return false;
        // Nor what was kept aside of them ("ScramblerCheck.txt.broken-<time>"),
        // which a comic folder must not be taken for.
        if (id.startsWith(reserved + QStringLiteral(".broken-"), Qt::CaseInsensitive))
            return false;
    }
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return id.toUtf8().size() <= 128;
}

const QStringList& VEXOPersistenceManager::reservedFileNames()
{
    // Never destroyed: a download worker left in a sync as the app ends
    // still checks its paths while the statics go.
    static const QStringList& names = *new QStringList { kComicInfoName, kChapterInfoName, kScramblerCheckName };
    return names;
}

QString VEXOPersistenceManager::appStatusFile()
{
    return VEXOAppGlobalData::appStatusFile();
}

QString VEXOPersistenceManager::userFile()
{
    return VEXOAppGlobalData::userFile();
}

QString VEXOPersistenceManager::searchHistoryFile()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("SearchHistory.txt"));
}

QString VEXOPersistenceManager::dbFile()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("inkfox.sqlite"));
}

QString VEXOPersistenceManager::comicDirWithComicId(const QString& comicId)
{
    return fileIn(VEXOFolderLayout::comicBookDirectory(), comicId, QStringLiteral("/"));
}

QString VEXOPersistenceManager::comicInfoFileWithComicId(const QString& comicId)
{
    const QString dir = comicDirWithComicId(comicId);
    return dir.isEmpty() ? QString() : dir + kComicInfoName;
}

QString VEXOPersistenceManager::chapterDirWithComicId(const QString& comicId, const QString& chapterId)
{
    return fileIn(comicDirWithComicId(comicId), chapterId, QStringLiteral("/"));
}

QString VEXOPersistenceManager::chapterInfoFileWithComicId(const QString& comicId, const QString& chapterId)
{
    const QString dir = chapterDirWithComicId(comicId, chapterId);
    return dir.isEmpty() ? QString() : dir + kChapterInfoName;
}

QString VEXOPersistenceManager::pageFileWithComicId(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    return fileIn(chapterDirWithComicId(comicId, chapterId), pageId, QStringLiteral(".png"));
}

QString VEXOPersistenceManager::tucaoFileWithComicId(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    return fileIn(chapterDirWithComicId(comicId, chapterId), pageId, QStringLiteral(".txt"));
}

QString VEXOPersistenceManager::pageCacheFileWithPageId(const QString& pageId)
{
    return fileIn(VEXOFolderLayout::pageCacheDirectory(), pageId, QStringLiteral(".png"));
}

QString VEXOPersistenceManager::themeWallpapers(const QString& name)
{
    return fileIn(VEXOFolderLayout::getUserWallPapersDirectory(), name, QStringLiteral(".png"));
}

QString VEXOPersistenceManager::themeWallpapersTmp(const QString& name)
{
    return fileIn(VEXOFolderLayout::getUserWallPapersDirectoryTem(), name, QStringLiteral(".png"));
}

QString VEXOPersistenceManager::photoSkinWithString(const QString& name)
{
    return fileIn(VEXOFolderLayout::photoSkinDirectory(), name, QStringLiteral(".txt"));
}

bool VEXOPersistenceManager::saveObject(const QJsonValue& object, const QString& key, const QString& filePath)
{
    if (filePath.isEmpty()) {
        qWarning() << "archive not written: no valid path for" << key;
        return false;
    }
    // The archive logs its own failure.
    return platform::KeyedArchive::archiveRootObject(object, key, filePath);
}

std::optional<QJsonValue> VEXOPersistenceManager::loadObject(const QString& key, const QString& filePath)
{
    if (filePath.isEmpty())
        return std::nullopt;
    return platform::KeyedArchive::unarchiveRootObject(key, filePath);
}

VEXOHistory& VEXOPersistenceManager::loadSearchHistory()
{
    // A damaged history, or one of another shape, is kept aside (and the
    // reader told) rather than dropped at the next save; what still reads
    // of it is kept.
    const QString what = QStringLiteral("search history file");
    const QString path = searchHistoryFile();
    const platform::KeyedArchive::Reading reading = path.isEmpty()
        ? platform::KeyedArchive::Reading()
        : platform::KeyedArchive::readRootObject(QStringLiteral("History"), path, what);
    const QJsonValue list = reading.root.toObject().value(QStringLiteral("historyListArray"));
    const bool misfits = (!reading.root.isUndefined() && !reading.root.isObject())
        || (!list.isUndefined() && !list.isNull() && !list.isArray());
    if (reading.state == platform::KeyedArchive::Reading::State::Whole && misfits) {
        qWarning() << "search history of the wrong shape";
        platform::keepDamagedFileAside(path, what);
    }
    m_history = reading.root.isObject() ? VEXOHistory::fromArchive(reading.root.toObject()) : VEXOHistory();
    return m_history;
}

bool VEXOPersistenceManager::saveSearchHistory()
{
    // After a save of it still on its way.
    platform::DiskWriter::shared().flush();
    return saveObject(m_history.toArchive(), QStringLiteral("History"), searchHistoryFile());
}

void VEXOPersistenceManager::saveSearchHistoryLater(QObject* context, std::function<void(bool kept)> done)
{
    const QString path = searchHistoryFile();
    if (path.isEmpty()) {
        platform::DiskWriter::shared().run([] { return false; }, {}, context, std::move(done));
        return;
    }
    platform::DiskWriter::shared().write(path,
        platform::KeyedArchive::archiveBytes(m_history.toArchive(), QStringLiteral("History")), {}, context,
        std::move(done));
}

std::optional<VEXOComicInfoDTO> VEXOPersistenceManager::loadComicInfoWithFile(const QString& path)
{
    const std::optional<QJsonValue> root = loadObject(QStringLiteral("comic"), path);
    if (!root || !root->isObject())
        return std::nullopt;
    return VEXOComicInfoDTO::fromArchive(root->toObject());
}

bool VEXOPersistenceManager::saveComicInfo(const VEXOComicInfoDTO& comic, const QString& path)
{
    return saveObject(comic.toArchive(), QStringLiteral("comic"), path);
}

QList<VEXOPageInfoDTO> VEXOPersistenceManager::loadChapterInfoWithFile(const QString& path)
{
    const std::optional<QJsonValue> root = loadObject(QStringLiteral("chapter"), path);
    if (!root || !root->isArray())
        return {};
    return VEXORecordArchive::list<VEXOPageInfoDTO>(root->toArray());
}

bool VEXOPersistenceManager::saveChapterInfo(const QList<VEXOPageInfoDTO>& pages, const QString& path)
{
    return saveObject(VEXORecordArchive::fromList(pages), QStringLiteral("chapter"), path);
}

QList<VEXOTucao> VEXOPersistenceManager::loadTucaoWithFile(const QString& path)
{
    const std::optional<QJsonValue> root = loadObject(QStringLiteral("Tucao"), path);
    if (!root || !root->isArray())
        return {};
    return VEXORecordArchive::list<VEXOTucao>(root->toArray());
}

bool VEXOPersistenceManager::saveTucao(const QList<VEXOTucao>& tucao, const QString& path)
{
    return saveObject(VEXORecordArchive::fromList(tucao), QStringLiteral("Tucao"), path);
}
