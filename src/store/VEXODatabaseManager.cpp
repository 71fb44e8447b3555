/*
 * Defines the store's model once per process (six entities, twelve named fetch templates and two
 * numbered schema steps) and wraps one ManagedObjectContext per manager around it. Every manager's
 * context shares the process-wide coordinator and the same static model, and initializeDB adds the
 * store file to that coordinator. When a save fails, the save helpers undo the context's own
 * changes: inserted rows are deleted, changed rows refreshed and deletions cancelled, so the
 * context matches the file again. Fetches go through a template name and its variables.
 */
#include "store/VEXODatabaseManager.h"

#include "store/VEXODatabaseRows.h"
#include "store/VEXOPersistenceManager.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>

// The store's model (its entities, fetch templates and schema steps), the context and its saves; the rows of
// each kind are read and written in the VEXODatabaseManager*.cpp files beside it.
using platform::AttributeType;
using platform::FetchRequestTemplate;
using platform::SchemaMigration;
using platform::SortDescriptor;
using platform::TemplatePredicate;
using databaserows::kId;
using databaserows::kIdList;

namespace {

FetchRequestTemplate all(const char* name, const QString& entity)
{
    // Matches every row of the entity; the attribute and variable stay empty because an All
    // predicate compares nothing.
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::All, {}, {} } };
}

FetchRequestTemplate byValue(const char* name, const QString& entity, const char* attribute)
{
    // Selects the rows whose attribute equals the single value passed under kId, for example a
    // comicId equal to the id the caller gives.
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::Equals, QLatin1String(attribute), kId } };
}

FetchRequestTemplate byList(const char* name, const QString& entity, const char* attribute)
{
    // Selects the rows whose attribute is in the list passed under kIdList, so a single fetch
    // serves several comic or chapter ids.
    return { QLatin1String(name), entity, { TemplatePredicate::Kind::In, QLatin1String(attribute), kIdList } };
}

// Version 1: the six entities. Later schema changes are new numbered steps;
// a step, once released, is never edited.
SchemaMigration schemaVersion1()
{
    // Each statement uses IF NOT EXISTS, so running the step on a file that already has these
    // tables or indexes does not fail. Each table has an autoincrement pk and indexes the columns
    // the fetch templates filter on: comicId in every table, plus chapterId for DownloadChapter.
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
    // With chapterId as the primary key, a chapter holds at most one mark. The table has no entity
    // among the model's six, so none of the fetch templates reads it.
    return { 2,
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"DownloadChapterUnsynced\" ("
                           "\"chapterId\" TEXT PRIMARY KEY, \"mark\" INTEGER)"),
        } };
}

} // namespace

namespace databaserows {

bool saveOrDropInserted(platform::ManagedObjectContext& context, const QList<platform::ManagedObject*>& inserted)
{
    // On success the inserted rows are in the file and stay in the context.
    if (context.save())
        return true;
    // Deleting the unsaved inserts takes them out of the context, so the next save of anything
    // else does not write rows the caller was told were not kept.
    for (platform::ManagedObject* row : inserted)
        context.deleteObject(row);
    return false;
}

QDateTime nowInSeconds()
{
    // Drops the milliseconds: a call 730 ms after second 1000 gives second 1000, matching the
    // whole-second INTEGER time columns.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

} // namespace databaserows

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
    // Adds the file to the shared coordinator with the same static model the contexts use, so the
    // migrations and the fetches work from one schema.
    return persistentStoreCoordinator()->addPersistentStore(managedObjectModel(), databasePath);
}

const platform::ManagedObjectModel& VEXODatabaseManager::managedObjectModel()
{
    // As a function-local static, the model is built once, on the first call from any manager or
    // initializeDB, and C++ guarantees that first build happens once even when threads reach it
    // together. The schema steps are listed in ascending version order.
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
    // Writes every pending change in this manager's context; callers that need the changes undone
    // on failure use the helpers below.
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
    // This is the same call used after a failed save: the row's unsaved values are replaced by
    // those in the store.
    m_context->refreshObject(row);
}

QList<platform::ManagedObject*> VEXODatabaseManager::fetchWithTemplate(const QString& templateName,
    const QVariantMap& variables, const QList<SortDescriptor>& sort)
{
    platform::FetchRequest request = managedObjectModel().fetchRequestFromTemplate(templateName, variables);
    // If the model cannot build a request from this name and these variables, the result is no
    // rows, which the caller cannot tell apart from an empty match.
    if (!request.isValid())
        return {};
    // The templates built above carry no sort, so the order comes only from the descriptors given
    // here.
    request.setSortDescriptors(sort);
    return m_context->executeFetchRequest(request);
}

bool VEXODatabaseManager::deleteRowsAndSave(const QList<platform::ManagedObject*>& rows)
{
    // All rows are marked first and written in one save, so either every deletion reaches the file
    // or, after cancelDeletion, none is left pending; with three rows and a failed save, all three
    // stay.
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
