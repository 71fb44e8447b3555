#include "store/VEXODatabaseManager.h"

#include "store/VEXOPersistenceManager.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>

using platform::AttributeType;
using platform::FetchRequestTemplate;
using platform::SchemaMigration;
using platform::SortDescriptor;
using platform::TemplatePredicate;

namespace {

const QString kId = QStringLiteral("ID");
const QString kIdList = QStringLiteral("ID_LIST");

FetchRequestTemplate all(const char* name, const QString& entity)
{
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::All, {}, {} } };
}

FetchRequestTemplate byValue(const char* name, const QString& entity, const char* attribute)
{
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::Equals, QLatin1String(attribute), kId } };
}

FetchRequestTemplate byList(const char* name, const QString& entity, const char* attribute)
{
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::In, QLatin1String(attribute), kIdList } };
}

// Version 1: the six entities. Later schema changes are new numbered steps;
// a step, once released, is never edited.
SchemaMigration schemaVersion1()
{
    return { 1,
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"ReadHistory\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"chapterId\" TEXT, \"pageId\" TEXT)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"ReadHistory_comicId\" ON \"ReadHistory\" (\"comicId\")"),

            QStringLiteral("CREATE TABLE IF NOT EXISTS \"Bookshelf\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"comicName\" TEXT, \"coverUrl\" TEXT, "
                           "\"latestReadChapterId\" TEXT, \"latestReadChapterName\" TEXT, "
                           "\"latestUpdateChapterId\" TEXT, \"latestUpdateChapterName\" TEXT, "
                           "\"nameFirstLetter\" TEXT, "
                           "\"updateTime\" INTEGER, \"adddateTime\" INTEGER, "
                           "\"isHasUpdate\" INTEGER, \"isNotRead\" INTEGER)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"Bookshelf_comicId\" ON \"Bookshelf\" (\"comicId\")"),

            QStringLiteral("CREATE TABLE IF NOT EXISTS \"Bookmark\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"comicName\" TEXT, \"comicCover\" TEXT, "
                           "\"chapterId\" TEXT, \"chapterName\" TEXT, \"pageId\" TEXT, "
                           "\"chapterIndex\" INTEGER, \"pageIndex\" INTEGER, "
                           "\"addBookmarkTime\" INTEGER)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"Bookmark_comicId\" ON \"Bookmark\" (\"comicId\")"),

            QStringLiteral("CREATE TABLE IF NOT EXISTS \"RecentReadInfo\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"comicName\" TEXT, \"coverUrl\" TEXT, "
                           "\"chapterId\" TEXT, \"chapterName\" TEXT, \"pageId\" TEXT, "
                           "\"chapterIndex\" INTEGER, \"pageIndex\" INTEGER, "
                           "\"readTime\" INTEGER)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"RecentReadInfo_comicId\" ON \"RecentReadInfo\" (\"comicId\")"),

            QStringLiteral("CREATE TABLE IF NOT EXISTS \"DownloadComic\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"comicName\" TEXT, \"coverUrl\" TEXT, "
                           "\"authorName\" TEXT, \"theme\" TEXT, "
                           "\"comicSerial\" INTEGER, "
                           "\"downloadChapterCount\" INTEGER, \"downloadPageCount\" INTEGER, "
                           "\"downloadPageSize\" INTEGER, "
                           "\"downloadingChapterCount\" INTEGER, \"downloadingPageCount\" INTEGER, "
                           "\"downloadingPageSize\" INTEGER, "
                           "\"downloadingCompletePageCount\" INTEGER, \"downloadingCompleteTucaoCount\" INTEGER, "
                           "\"createComicDate\" INTEGER)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"DownloadComic_comicId\" ON \"DownloadComic\" (\"comicId\")"),

            QStringLiteral("CREATE TABLE IF NOT EXISTS \"DownloadChapter\" ("
                           "\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"comicId\" TEXT, \"chapterId\" TEXT, \"chapterName\" TEXT, "
                           "\"pageCompleteIds\" TEXT, \"tucaoCompleteIds\" TEXT, "
                           "\"chapterIndex\" INTEGER, \"imageCount\" INTEGER, \"imageSize\" INTEGER, "
                           "\"isFinishDownload\" INTEGER)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"DownloadChapter_chapterId\" ON \"DownloadChapter\" (\"chapterId\")"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"DownloadChapter_comicId\" ON \"DownloadChapter\" (\"comicId\")"),
        } };
}

QDateTime nowInSeconds()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

} // namespace

VEXODatabaseManager::VEXODatabaseManager(const QString& databasePath)
    : m_context(std::make_unique<platform::ManagedObjectContext>(managedObjectModel(), databasePath,
          persistentStoreCoordinator()))
{
}

VEXODatabaseManager::VEXODatabaseManager()
    : VEXODatabaseManager(VEXOPersistenceManager::dbFile())
{
}

VEXODatabaseManager::~VEXODatabaseManager() = default;

bool VEXODatabaseManager::initializeDB()
{
    return initializeDB(VEXOPersistenceManager::dbFile());
}

bool VEXODatabaseManager::initializeDB(const QString& databasePath)
{
    return persistentStoreCoordinator()->addPersistentStore(managedObjectModel(), databasePath);
}

const platform::ManagedObjectModel& VEXODatabaseManager::managedObjectModel()
{
    static const platform::ManagedObjectModel model(
        {
            ReadHistory::entityDescription(),
            Bookshelf::entityDescription(),
            Bookmark::entityDescription(),
            RecentReadInfo::entityDescription(),
            DownloadComic::entityDescription(),
            DownloadChapter::entityDescription(),
        },
        {
            byValue("GetReadHistoryByComicId", ReadHistory::entityName(), "comicId"),
            all("GetAllBookshelf", Bookshelf::entityName()),
            byList("GetBookshelfByComicId", Bookshelf::entityName(), "comicId"),
            all("GetBookmark", Bookmark::entityName()),
            byValue("GetBookmarkByComicId", Bookmark::entityName(), "comicId"),
            all("GetRecentReadInfo", RecentReadInfo::entityName()),
            byValue("getRecentReadInfoByComicId", RecentReadInfo::entityName(), "comicId"),
            byValue("GetDownloadComicByComicId", DownloadComic::entityName(), "comicId"),
            all("GetAllDownloadComic", DownloadComic::entityName()),
            byList("GetDownloadChapterByChapterId", DownloadChapter::entityName(), "chapterId"),
            all("GetAllDownloadChapter", DownloadChapter::entityName()),
            byValue("GetDownloadChapterByComicId", DownloadChapter::entityName(), "comicId"),
        },
        { schemaVersion1() });
    return model;
}

platform::PersistentStoreCoordinator* VEXODatabaseManager::persistentStoreCoordinator()
{
    return platform::PersistentStoreCoordinator::shared();
}

bool VEXODatabaseManager::save()
{
    return m_context->save();
}

void VEXODatabaseManager::faultWithObject(platform::ManagedObject* row)
{
    m_context->refreshObject(row);
}

QList<platform::ManagedObject*> VEXODatabaseManager::fetchWithTemplate(const QString& templateName,
    const QVariantMap& variables, const QList<SortDescriptor>& sort)
{
    platform::FetchRequest request = managedObjectModel().fetchRequestFromTemplate(templateName, variables);
    if (!request.isValid())
        return {};
    request.setSortDescriptors(sort);
    return m_context->executeFetchRequest(request);
}

// Read history --------------------------------------------------------------

ReadHistory* VEXODatabaseManager::getReadHistoryWithComic(const QString& comicId)
{
    const QList<ReadHistory*> rows = fetchRows<ReadHistory>(QStringLiteral("GetReadHistoryByComicId"), { { kId, comicId } });
    return rows.isEmpty() ? nullptr : rows.first();
}

bool VEXODatabaseManager::insertReadHistory(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    ReadHistory* row = m_context->insertNewObject<ReadHistory>();
    row->setComicId(comicId);
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return save();
}

bool VEXODatabaseManager::changeReadHistory(ReadHistory* row, const QString& chapterId, const QString& pageId)
{
    if (!row)
        return false;
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return save();
}

// Bookshelf -----------------------------------------------------------------

QList<Bookshelf*> VEXODatabaseManager::getAllBookshelf()
{
    return fetchRows<Bookshelf>(QStringLiteral("GetAllBookshelf"), {}, { { QStringLiteral("updateTime"), false } });
}

QList<Bookshelf*> VEXODatabaseManager::getBookshelfWithComicIdList(const QStringList& comicIds)
{
    return fetchRows<Bookshelf>(QStringLiteral("GetBookshelfByComicId"), { { kIdList, comicIds } });
}

Bookshelf* VEXODatabaseManager::getBookshelfWithComicId(const QString& comicId)
{
    const QList<Bookshelf*> rows = getBookshelfWithComicIdList({ comicId });
    return rows.isEmpty() ? nullptr : rows.first();
}

void VEXODatabaseManager::fillBookshelf(Bookshelf* row, const VEXOBookShelf& entry)
{
    row->setComicId(entry.comicId());
    row->setComicName(entry.comicName());
    row->setCoverUrl(entry.coverUrl());
    row->setNameFirstLetter(entry.nameFirstletter());
    row->setLatestUpdateChapterId(entry.latestUpdateChapterId());
    row->setLatestUpdateChapterName(entry.latestUpdateChapterName());
    row->setLatestReadChapterId(entry.latestReadChapterId());
    row->setLatestReadChapterName(entry.latestReadChapterName());
    row->setUpdateTime(entry.updateTime());
    row->setAdddateTime(entry.adddateTime());
    row->setIsNotRead(entry.isNotRead());
    row->setIsHasUpdate(entry.isHasUpdate());
}

bool VEXODatabaseManager::addBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    for (const VEXOBookShelf& entry : entries)
        fillBookshelf(m_context->insertNewObject<Bookshelf>(), entry);
    return save();
}

bool VEXODatabaseManager::updateBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    QStringList ids;
    for (const VEXOBookShelf& entry : entries)
        ids << entry.comicId();
    const QList<Bookshelf*> rows = entries.isEmpty() ? QList<Bookshelf*>() : getBookshelfWithComicIdList(ids);
    for (const VEXOBookShelf& entry : entries) {
        for (Bookshelf* row : rows) {
            if (row->comicId() == entry.comicId()) {
                fillBookshelf(row, entry);
                break;
            }
        }
    }
    return save();
}

bool VEXODatabaseManager::deleteBookshelfOfComic(const QString& comicId)
{
    if (Bookshelf* row = getBookshelfWithComicId(comicId))
        m_context->deleteObject(row);
    return save();
}

// Bookmarks -----------------------------------------------------------------

QList<Bookmark*> VEXODatabaseManager::getBookmark()
{
    return fetchRows<Bookmark>(QStringLiteral("GetBookmark"), {}, { { QStringLiteral("addBookmarkTime"), false } });
}

QList<Bookmark*> VEXODatabaseManager::getBookmarkWithComic(const QString& comicId)
{
    return fetchRows<Bookmark>(QStringLiteral("GetBookmarkByComicId"), { { kId, comicId } },
        { { QStringLiteral("addBookmarkTime"), false } });
}

Bookmark* VEXODatabaseManager::insertBookmark(const PagePlace& place)
{
    Bookmark* row = m_context->insertNewObject<Bookmark>();
    row->setComicId(place.comicId);
    row->setComicName(place.comicName);
    row->setComicCover(place.coverUrl);
    row->setChapterId(place.chapterId);
    row->setChapterName(place.chapterName);
    row->setChapterIndex(place.chapterIndex);
    row->setPageId(place.pageId);
    row->setPageIndex(place.pageIndex);
    row->setAddBookmarkTime(nowInSeconds());
    save();
    return row;
}

bool VEXODatabaseManager::deleteBookmark(Bookmark* row)
{
    if (!row)
        return false;
    m_context->deleteObject(row);
    return save();
}

// Recent reads --------------------------------------------------------------

QList<RecentReadInfo*> VEXODatabaseManager::getRecentReadInfo()
{
    return fetchRows<RecentReadInfo>(QStringLiteral("GetRecentReadInfo"), {}, { { QStringLiteral("readTime"), false } });
}

RecentReadInfo* VEXODatabaseManager::getRecentReadInfoWithComic(const QString& comicId)
{
    const QList<RecentReadInfo*> rows
        = fetchRows<RecentReadInfo>(QStringLiteral("getRecentReadInfoByComicId"), { { kId, comicId } });
    return rows.isEmpty() ? nullptr : rows.first();
}

RecentReadInfo* VEXODatabaseManager::insertRecentReadInfo(const PagePlace& place)
{
    RecentReadInfo* row = m_context->insertNewObject<RecentReadInfo>();
    row->setComicId(place.comicId);
    row->setComicName(place.comicName);
    row->setCoverUrl(place.coverUrl);
    row->setChapterId(place.chapterId);
    row->setChapterName(place.chapterName);
    row->setChapterIndex(place.chapterIndex);
    row->setPageId(place.pageId);
    row->setPageIndex(place.pageIndex);
    row->setReadTime(nowInSeconds());
    save();
    return row;
}

bool VEXODatabaseManager::changeRecentReadInfo(RecentReadInfo* row, const PagePlace& place)
{
    if (!row)
        return false;
    row->setChapterId(place.chapterId);
    row->setChapterName(place.chapterName);
    row->setChapterIndex(place.chapterIndex);
    row->setPageId(place.pageId);
    row->setPageIndex(place.pageIndex);
    row->setReadTime(nowInSeconds());
    return save();
}

bool VEXODatabaseManager::deleteRecentReadInfo(RecentReadInfo* row)
{
    if (!row)
        return false;
    m_context->deleteObject(row);
    return save();
}

// Download comics -----------------------------------------------------------

VEXODownloadComicInfoDTO VEXODatabaseManager::copyOf(const DownloadComic& row)
{
    VEXODownloadComicInfoDTO c;
    c.setComicId(row.comicId());
    c.setComicName(row.comicName());
    c.setCoverUrl(row.coverUrl());
    c.setAuthorName(row.authorName());
    c.setTheme(row.theme());
    // Only the serial states the download screens know are copied.
    const int serial = row.comicSerial();
    c.setComicSerial(serial == 0 || serial == 1 ? serial : 0);
    c.setDownloadChapterCount(row.downloadChapterCount());
    c.setDownloadPageCount(row.downloadPageCount());
    c.setDownloadPageSize(row.downloadPageSize());
    c.setDownloadingChapterCount(row.downloadingChapterCount());
    c.setDownloadingPageCount(row.downloadingPageCount());
    c.setDownloadingPageSize(row.downloadingPageSize());
    c.setDownloadingCompletePageCount(row.downloadingCompletePageCount());
    c.setDownloadingCompleteTucaoCount(row.downloadingCompleteTucaoCount());
    return c;
}

DownloadComic* VEXODatabaseManager::downloadComicRow(const QString& comicId)
{
    const QList<DownloadComic*> rows
        = fetchRows<DownloadComic>(QStringLiteral("GetDownloadComicByComicId"), { { kId, comicId } });
    return rows.isEmpty() ? nullptr : rows.first();
}

std::optional<VEXODownloadComicInfoDTO> VEXODatabaseManager::getDownloadComicWithComic(const QString& comicId)
{
    if (const DownloadComic* row = downloadComicRow(comicId))
        return copyOf(*row);
    return std::nullopt;
}

QList<VEXODownloadComicInfoDTO> VEXODatabaseManager::getAllDownloadComic()
{
    QList<VEXODownloadComicInfoDTO> copies;
    for (const DownloadComic* row : fetchRows<DownloadComic>(QStringLiteral("GetAllDownloadComic"), {},
             { { QStringLiteral("createComicDate"), true } }))
        copies.append(copyOf(*row));
    return copies;
}

bool VEXODatabaseManager::addDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    DownloadComic* row = m_context->insertNewObject<DownloadComic>();
    row->setComicId(comic.comicId());
    row->setComicName(comic.comicName());
    row->setCoverUrl(comic.coverUrl());
    row->setAuthorName(comic.authorName());
    row->setTheme(comic.theme());
    row->setComicSerial(comic.comicSerial());
    row->setCreateComicDate(nowInSeconds());
    row->setDownloadChapterCount(0);
    row->setDownloadPageCount(0);
    row->setDownloadPageSize(0);
    row->setDownloadingChapterCount(0);
    row->setDownloadingPageCount(0);
    row->setDownloadingPageSize(0);
    row->setDownloadingCompletePageCount(0);
    row->setDownloadingCompleteTucaoCount(0);
    return save();
}

bool VEXODatabaseManager::updateDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    DownloadComic* row = downloadComicRow(comic.comicId());
    if (!row)
        return false;
    row->setDownloadChapterCount(comic.downloadChapterCount());
    row->setDownloadPageCount(comic.downloadPageCount());
    row->setDownloadPageSize(comic.downloadPageSize());
    row->setDownloadingChapterCount(comic.downloadingChapterCount());
    row->setDownloadingPageCount(comic.downloadingPageCount());
    row->setDownloadingPageSize(comic.downloadingPageSize());
    row->setDownloadingCompletePageCount(comic.downloadingCompletePageCount());
    row->setDownloadingCompleteTucaoCount(comic.downloadingCompleteTucaoCount());
    return save();
}

bool VEXODatabaseManager::updateDownlaodComicWithCreateDate(const VEXODownloadComicInfoDTO& comic)
{
    if (!downloadComicRow(comic.comicId()))
        return false;
    return save();
}

// Download chapters ---------------------------------------------------------

VEXODownloadChapterInfoDTO VEXODatabaseManager::copyOf(const DownloadChapter& row)
{
    VEXODownloadChapterInfoDTO c;
    c.setChapterId(row.chapterId());
    c.setChapterName(row.chapterName());
    c.setComicId(row.comicId());
    c.setChapterIndex(row.chapterIndex());
    c.setImageCount(row.imageCount());
    c.setImageSize(row.imageSize());
    c.setPageCompleteIds(row.pageCompleteIds());
    c.setTucaoCompleteIds(row.tucaoCompleteIds());
    c.setIsFinishDownload(row.isFinishDownload());
    return c;
}

DownloadChapter* VEXODatabaseManager::downloadChapterRow(const QString& chapterId)
{
    const QList<DownloadChapter*> rows = fetchRows<DownloadChapter>(
        QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, QStringList { chapterId } } });
    return rows.isEmpty() ? nullptr : rows.first();
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getAllDownloadChapter()
{
    QList<VEXODownloadChapterInfoDTO> copies;
    for (const DownloadChapter* row : fetchRows<DownloadChapter>(QStringLiteral("GetAllDownloadChapter")))
        copies.append(copyOf(*row));
    return copies;
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithComicId(const QString& comicId)
{
    QList<VEXODownloadChapterInfoDTO> copies;
    for (const DownloadChapter* row :
        fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByComicId"), { { kId, comicId } }))
        copies.append(copyOf(*row));
    return copies;
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithChapterIdList(
    const QStringList& chapterIds)
{
    QList<VEXODownloadChapterInfoDTO> copies;
    if (chapterIds.isEmpty())
        return copies;
    for (const DownloadChapter* row :
        fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, chapterIds } }))
        copies.append(copyOf(*row));
    return copies;
}

std::optional<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithChapterId(
    const QString& chapterId)
{
    if (const DownloadChapter* row = downloadChapterRow(chapterId))
        return copyOf(*row);
    return std::nullopt;
}

bool VEXODatabaseManager::addDownlaodChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    for (const VEXODownloadChapterInfoDTO& chapter : chapters) {
        DownloadChapter* row = m_context->insertNewObject<DownloadChapter>();
        row->setChapterId(chapter.chapterId());
        row->setChapterName(chapter.chapterName());
        row->setComicId(chapter.comicId());
        row->setChapterIndex(chapter.chapterIndex());
        row->setImageCount(chapter.imageCount());
        row->setImageSize(chapter.imageSize());
        row->setPageCompleteIds(QStringLiteral(""));
        row->setTucaoCompleteIds(QStringLiteral(""));
        row->setIsFinishDownload(false);
    }
    return save();
}

bool VEXODatabaseManager::addDownlaodChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    return addDownlaodChapterList({ chapter });
}

bool VEXODatabaseManager::updateDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    DownloadChapter* row = downloadChapterRow(chapter.chapterId());
    if (!row)
        return false;
    row->setPageCompleteIds(chapter.pageCompleteIds());
    row->setTucaoCompleteIds(chapter.tucaoCompleteIds());
    row->setIsFinishDownload(chapter.isFinishDownload());
    return save();
}

bool VEXODatabaseManager::deleteDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters)
        ids << chapter.chapterId();
    if (!ids.isEmpty()) {
        for (DownloadChapter* row :
            fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, ids } }))
            m_context->deleteObject(row);
    }
    return save();
}

bool VEXODatabaseManager::deleteDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    return deleteDownloadChapterList({ chapter });
}
