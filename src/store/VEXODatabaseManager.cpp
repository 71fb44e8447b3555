#include "store/VEXODatabaseManager.h"

#include "model/BookshelfFields.h"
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

// Version 2: the downloaded chapters finished before their files were known
// to be on the disk (VEXODownloadProgressStore): a chapter is finished as
// soon as its last item is stored, its files are synced behind it, and a
// start finds the chapters whose syncs did not end and checks them.
SchemaMigration schemaVersion2()
{
    return { 2,
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"DownloadChapterUnsynced\" ("
                           "\"chapterId\" TEXT PRIMARY KEY, \"mark\" INTEGER)"),
        } };
}

// Saves the context; when that fails, the rows just inserted are dropped
// again, so that nothing shows (or is written by a later save) as kept that
// the person was told is not.
bool saveOrDropInserted(platform::ManagedObjectContext& context, const QList<platform::ManagedObject*>& inserted)
{
    if (context.save())
        return true;
    for (platform::ManagedObject* row : inserted)
        context.deleteObject(row);
    return false;
}

QDateTime nowInSeconds()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// A downloaded comic's description texts, which a DownloadComic row and its
// record name alike.
template <typename From, typename To>
void copyComicDescription(const From& from, To& to)
{
    to.setComicId(from.comicId());
    to.setComicName(from.comicName());
    to.setCoverUrl(from.coverUrl());
    to.setAuthorName(from.authorName());
    to.setTheme(from.theme());
}

// The eight download counters, which a DownloadComic row and its record
// name alike.
template <typename From, typename To>
void copyDownloadCounters(const From& from, To& to)
{
    to.setDownloadChapterCount(from.downloadChapterCount());
    to.setDownloadPageCount(from.downloadPageCount());
    to.setDownloadPageSize(from.downloadPageSize());
    to.setDownloadingChapterCount(from.downloadingChapterCount());
    to.setDownloadingPageCount(from.downloadingPageCount());
    to.setDownloadingPageSize(from.downloadingPageSize());
    to.setDownloadingCompletePageCount(from.downloadingCompletePageCount());
    to.setDownloadingCompleteTucaoCount(from.downloadingCompleteTucaoCount());
}

// A queued chapter as the comic page describes it, and how far its download
// has come; a DownloadChapter row and its record name them alike.
template <typename From, typename To>
void copyChapterDescription(const From& from, To& to)
{
    to.setChapterId(from.chapterId());
    to.setChapterName(from.chapterName());
    to.setComicId(from.comicId());
    to.setChapterIndex(from.chapterIndex());
    to.setImageCount(from.imageCount());
    to.setImageSize(from.imageSize());
}
template <typename From, typename To>
void copyChapterProgress(const From& from, To& to)
{
    to.setPageCompleteIds(from.pageCompleteIds());
    to.setTucaoCompleteIds(from.tucaoCompleteIds());
    to.setIsFinishDownload(from.isFinishDownload());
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
        { schemaVersion1(), schemaVersion2() });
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

// A changed row whose save failed shows its stored values again, so that
// nothing shows as kept that is not (and no later save writes it after the
// person was told it was not kept).
bool VEXODatabaseManager::saveOrForgetChanges(platform::ManagedObject* row)
{
    if (save())
        return true;
    m_context->refreshObject(row);
    return false;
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
    return firstRow<ReadHistory>(QStringLiteral("GetReadHistoryByComicId"), { { kId, comicId } });
}

bool VEXODatabaseManager::insertReadHistory(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    ReadHistory* row = m_context->insertNewObject<ReadHistory>();
    row->setComicId(comicId);
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return saveOrDropInserted(*m_context, { row });
}

bool VEXODatabaseManager::changeReadHistory(ReadHistory* row, const QString& chapterId, const QString& pageId)
{
    if (!row)
        return false;
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return saveOrForgetChanges(row);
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
    return firstRow<Bookshelf>(QStringLiteral("GetBookshelfByComicId"), { { kIdList, QStringList { comicId } } });
}

bool VEXODatabaseManager::addBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    QList<platform::ManagedObject*> inserted;
    for (const VEXOBookShelf& entry : entries) {
        Bookshelf* row = m_context->insertNewObject<Bookshelf>();
        bookshelffields::copy(entry, *row);
        inserted << row;
    }
    return saveOrDropInserted(*m_context, inserted);
}

bool VEXODatabaseManager::updateBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    QStringList ids;
    for (const VEXOBookShelf& entry : entries)
        ids << entry.comicId();
    const QList<Bookshelf*> rows = entries.isEmpty() ? QList<Bookshelf*>() : getBookshelfWithComicIdList(ids);
    QList<Bookshelf*> changed;
    for (const VEXOBookShelf& entry : entries) {
        for (Bookshelf* row : rows) {
            if (row->comicId() == entry.comicId()) {
                bookshelffields::copy(entry, *row);
                changed << row;
                break;
            }
        }
    }
    if (save())
        return true;
    // The rows show their stored values again: no later save may write
    // what the shelf was told was not kept.
    for (Bookshelf* row : changed)
        m_context->refreshObject(row);
    return false;
}

bool VEXODatabaseManager::deleteRowsAndSave(const QList<platform::ManagedObject*>& rows)
{
    for (platform::ManagedObject* row : rows)
        m_context->deleteObject(row);
    if (save())
        return true;
    // The rows stay: the reader is told they are still there, and a later
    // save (of anything else) must not remove them after all.
    for (platform::ManagedObject* row : rows)
        m_context->cancelDeletion(row);
    return false;
}

bool VEXODatabaseManager::deleteBookshelfOfComic(const QString& comicId)
{
    Bookshelf* row = getBookshelfWithComicId(comicId);
    if (!row)
        return save();
    return deleteRowsAndSave({ row });
}

// Bookmarks -----------------------------------------------------------------

// A bookmark and a recent read hold a place the same way.
void VEXODatabaseManager::setChapterPlace(PagePlaceRow& row, const PagePlace& place)
{
    row.setChapterId(place.chapterId);
    row.setChapterName(place.chapterName);
    row.setChapterIndex(place.chapterIndex);
    row.setPageId(place.pageId);
    row.setPageIndex(place.pageIndex);
}

template <typename Row>
Row* VEXODatabaseManager::insertPlace(const PagePlace& place)
{
    Row* row = m_context->insertNewObject<Row>();
    row->setComicId(place.comicId);
    row->setComicName(place.comicName);
    setChapterPlace(*row, place);
    return row;
}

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
    Bookmark* row = insertPlace<Bookmark>(place);
    row->setComicCover(place.coverUrl);
    row->setAddBookmarkTime(nowInSeconds());
    if (!saveOrDropInserted(*m_context, { row }))
        return nullptr;
    return row;
}

bool VEXODatabaseManager::deleteBookmark(Bookmark* row)
{
    if (!row)
        return false;
    return deleteRowsAndSave({ row });
}

// Recent reads --------------------------------------------------------------

QList<RecentReadInfo*> VEXODatabaseManager::getRecentReadInfo()
{
    return fetchRows<RecentReadInfo>(QStringLiteral("GetRecentReadInfo"), {}, { { QStringLiteral("readTime"), false } });
}

RecentReadInfo* VEXODatabaseManager::getRecentReadInfoWithComic(const QString& comicId)
{
    return firstRow<RecentReadInfo>(QStringLiteral("getRecentReadInfoByComicId"), { { kId, comicId } });
}

RecentReadInfo* VEXODatabaseManager::insertRecentReadInfo(const PagePlace& place)
{
    RecentReadInfo* row = insertPlace<RecentReadInfo>(place);
    row->setCoverUrl(place.coverUrl);
    row->setReadTime(nowInSeconds());
    if (!saveOrDropInserted(*m_context, { row }))
        return nullptr;
    return row;
}

bool VEXODatabaseManager::changeRecentReadInfo(RecentReadInfo* row, const PagePlace& place)
{
    if (!row)
        return false;
    setChapterPlace(*row, place);
    row->setReadTime(nowInSeconds());
    return saveOrForgetChanges(row);
}

bool VEXODatabaseManager::deleteRecentReadInfo(RecentReadInfo* row)
{
    if (!row)
        return false;
    return deleteRowsAndSave({ row });
}

// Download comics -----------------------------------------------------------

VEXODownloadComicInfoDTO VEXODatabaseManager::copyOf(const DownloadComic& row)
{
    VEXODownloadComicInfoDTO c;
    copyComicDescription(row, c);
    // Only the serial states the download screens know are copied.
    const int serial = row.comicSerial();
    c.setComicSerial(serial == 0 || serial == 1 ? serial : 0);
    copyDownloadCounters(row, c);
    return c;
}

DownloadComic* VEXODatabaseManager::downloadComicRow(const QString& comicId)
{
    return firstRow<DownloadComic>(QStringLiteral("GetDownloadComicByComicId"), { { kId, comicId } });
}

std::optional<VEXODownloadComicInfoDTO> VEXODatabaseManager::getDownloadComicWithComic(const QString& comicId)
{
    if (const DownloadComic* row = downloadComicRow(comicId))
        return copyOf(*row);
    return std::nullopt;
}

QList<VEXODownloadComicInfoDTO> VEXODatabaseManager::getAllDownloadComic()
{
    return copiesOf(fetchRows<DownloadComic>(QStringLiteral("GetAllDownloadComic"), {},
        { { QStringLiteral("createComicDate"), true } }));
}

bool VEXODatabaseManager::addDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    DownloadComic* row = m_context->insertNewObject<DownloadComic>();
    copyComicDescription(comic, *row);
    row->setComicSerial(comic.comicSerial());
    row->setCreateComicDate(nowInSeconds());
    // A fresh record's counters are all 0.
    copyDownloadCounters(VEXODownloadComicInfoDTO(), *row);
    return saveOrDropInserted(*m_context, { row });
}

bool VEXODatabaseManager::updateDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    DownloadComic* row = downloadComicRow(comic.comicId());
    if (!row)
        return false;
    copyDownloadCounters(comic, *row);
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
    copyChapterDescription(row, c);
    copyChapterProgress(row, c);
    return c;
}

DownloadChapter* VEXODatabaseManager::downloadChapterRow(const QString& chapterId)
{
    return firstRow<DownloadChapter>(
        QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, QStringList { chapterId } } });
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getAllDownloadChapter()
{
    return copiesOf(fetchRows<DownloadChapter>(QStringLiteral("GetAllDownloadChapter")));
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithComicId(const QString& comicId)
{
    return copiesOf(fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByComicId"), { { kId, comicId } }));
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithChapterIdList(
    const QStringList& chapterIds)
{
    // An empty list matches no row.
    return copiesOf(
        fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, chapterIds } }));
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
    QList<platform::ManagedObject*> inserted;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters) {
        DownloadChapter* row = m_context->insertNewObject<DownloadChapter>();
        copyChapterDescription(chapter, *row);
        // Nothing of it is stored yet, whatever the record says.
        row->setPageCompleteIds(QStringLiteral(""));
        row->setTucaoCompleteIds(QStringLiteral(""));
        row->setIsFinishDownload(false);
        inserted << row;
    }
    return saveOrDropInserted(*m_context, inserted);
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
    copyChapterProgress(chapter, *row);
    return save();
}

bool VEXODatabaseManager::deleteDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters)
        ids << chapter.chapterId();
    QList<platform::ManagedObject*> rows;
    if (!ids.isEmpty()) {
        for (DownloadChapter* row :
            fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, ids } }))
            rows << row;
    }
    return deleteRowsAndSave(rows);
}

bool VEXODatabaseManager::deleteDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    return deleteDownloadChapterList({ chapter });
}
