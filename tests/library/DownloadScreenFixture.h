#pragma once

// What the download screen's and the detail panel's suites share: a root
// screen with a view to lay the panel on, stand-ins for the comic page and
// the reading screen (built by their own subsystems), and store rows made
// the way the comic page makes them before it queues chapters.

#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOScreenMakers.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadCell.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadManager.h"
#include "library/VEXODownloadView.h"
#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
#include "platform/NotificationCenter.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include "devsite/DevSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace downloadtest {

// The root screen as the download screens use it: a view of the screen's
// size, the orientation, and what it was asked to do.
class FakeRootScreen : public VEXORootScreen {
public:
    FakeRootScreen()
    {
        m_view.resize(1024, 768);
        m_view.setObjectName(QStringLiteral("rootView"));
    }
    QWidget* view() override { return &m_view; }
    int interfaceOrientation() const override { return m_orientation; }
    void btnSwitchView(int) override { }
    void setIsRefurbish(bool) override { }
    bool isRefurbish() const override { return false; }
    void presentViewController(QWidget* screen, bool) override
    {
        screen->setParent(&m_view);
        presented << screen;
    }
    void dismissViewController(QWidget* screen, bool) override { delete screen; }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { ++touchIn; }
    void fatherToucuOutView() override { ++touchOut; }

    void setOrientation(int orientation)
    {
        m_orientation = orientation;
        m_view.resize(orientation == 1 ? QSize(768, 1024) : QSize(1024, 768));
    }

    QList<QPointer<QWidget>> presented;
    int touchIn = 0;
    int touchOut = 0;

private:
    QWidget m_view;
    int m_orientation = 3;
};

// The comic page as its openers see it.
class FakeComicPage : public QWidget, public VEXOComicHomePageControl {
public:
    using QWidget::QWidget;
    void setComicId(const QString& id) override { comicId = id; }
    void initBookshelfAndReadHistory() override { }
    void beginRequestData() override { }
    void comicHomePageToOrientation(int o) override { orientation = o; }
    void setDelegate(VEXOComicHomePageViewDelegate* d) override { delegate = d; }

    QString comicId;
    int orientation = 0;
    VEXOComicHomePageViewDelegate* delegate = nullptr;
};

// The reading screen: remembers where it was asked to open.
class FakeReader : public QWidget {
public:
    FakeReader(const QString& comic, const QString& chapter, const QString& page)
        : comicId(comic)
        , chapterId(chapter)
        , pageId(page)
    {
    }
    QString comicId;
    QString chapterId;
    QString pageId;
};

inline void registerMakers()
{
    VEXOScreenMakers::setComicHomePageMaker([](const QRect& frame) {
        auto* page = new FakeComicPage;
        page->setGeometry(frame);
        return page;
    });
    VEXOScreenMakers::setReadHomePageMaker([](const QString& comic, const QString& chapter, const QString& page) {
        return new FakeReader(comic, chapter, page);
    });
}

// The download screen's row of the comic on the tab on show, or null.
inline VEXOComicDownloadCell* comicCellOf(VEXODownloadView* screen, const QString& comicId)
{
    for (platform::TableViewCell* cell : screen->downloadTableView()->visibleCells()) {
        auto* row = qobject_cast<VEXOComicDownloadCell*>(cell);
        if (row && row->downloadComicDTO().comicId() == comicId)
            return row;
    }
    return nullptr;
}

// The detail panel's row of the chapter, or null (null too without a panel).
inline VEXODownloadCell* chapterCellOf(VEXODownloadDetailView* panel, const QString& chapterId)
{
    if (!panel)
        return nullptr;
    for (platform::TableViewCell* cell : panel->chapterListTableView()->visibleCells()) {
        auto* row = qobject_cast<VEXODownloadCell*>(cell);
        if (row && row->downloadChapterDTO().chapterId() == chapterId)
            return row;
    }
    return nullptr;
}

// A chapter row as the comic page writes it, with `done` of its pages'
// images and comment lists stored, or finished.
struct ChapterSpec {
    QString comicId;
    QString chapterId;
    int index = 0;
    int pages = 10;
    int kilobytes = 1024;
    int pagesDone = 0;
    int tucaoDone = 0;
    bool finished = false;
    QString name;
};

inline QString doneIds(const QString& chapterId, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("%1p%2").arg(chapterId).arg(i);
    return ids.join(QLatin1Char(','));
}

inline VEXODownloadChapterInfoDTO recordOf(const ChapterSpec& s)
{
    VEXODownloadChapterInfoDTO r;
    r.setComicId(s.comicId);
    r.setChapterId(s.chapterId);
    r.setChapterName(s.name.isEmpty() ? QStringLiteral("第%1话").arg(s.index + 1) : s.name);
    r.setChapterIndex(s.index);
    r.setImageCount(s.pages);
    r.setImageSize(s.kilobytes);
    r.setPageCompleteIds(QStringLiteral(""));
    r.setTucaoCompleteIds(QStringLiteral(""));
    return r;
}

inline VEXODownloadChapterInfoDTO recordOf(const devsite::ChapterRef& c)
{
    ChapterSpec s;
    s.comicId = c.comicId;
    s.chapterId = c.chapterId;
    s.index = c.index;
    s.pages = c.pageCount;
    s.kilobytes = c.sizeKb;
    s.name = c.name;
    return recordOf(s);
}

// Stores the progress of chapter rows that exist (their pages and comment
// lists done, or finished) and sets their comics' counters from all their
// rows, as the engine does while it downloads. The caller holds the store
// lock.
inline void storeProgress(VEXODatabaseManager& db, const QList<ChapterSpec>& specs)
{
    QSet<QString> comics;
    for (const ChapterSpec& s : specs) {
        VEXODownloadChapterInfoDTO progress = recordOf(s);
        progress.setPageCompleteIds(doneIds(s.chapterId, s.finished ? s.pages : s.pagesDone));
        progress.setTucaoCompleteIds(doneIds(s.chapterId, s.finished ? s.pages : s.tucaoDone));
        progress.setIsFinishDownload(s.finished);
        QVERIFY(db.updateDownloadChapter(progress));
        comics.insert(s.comicId);
    }
    for (const QString& comicId : comics) {
        const VEXODownloadComicInfoDTO counters = VEXODownloadCounters::fromChapters(
            *db.getDownloadComicWithComic(comicId), db.getDownloadChapterWithComicId(comicId));
        QVERIFY(db.updateDownlaodComicWithComic(counters));
    }
}

// Adds the comic's row when missing, the chapters' rows, and sets the
// comic's counters from all its rows, under the store lock.
inline void addRows(VEXODatabaseManager& db, const QList<ChapterSpec>& specs, const QString& comicName = {})
{
    VEXODatabaseManager::persistentStoreCoordinator()->lock();
    for (const ChapterSpec& s : specs) {
        if (!db.getDownloadComicWithComic(s.comicId)) {
            VEXODownloadComicInfoDTO comic;
            comic.setComicId(s.comicId);
            comic.setComicName(comicName.isEmpty() ? QStringLiteral("漫画%1").arg(s.comicId) : comicName);
            comic.setAuthorName(QStringLiteral("作者%1").arg(s.comicId));
            QVERIFY(db.addDownlaodComicWithComic(comic));
        }
        QVERIFY(db.addDownlaodChapter(recordOf(s)));
    }
    storeProgress(db, specs);
    VEXODatabaseManager::persistentStoreCoordinator()->unlock();
}

// Stores the chapter's pages one by one from its pages done to all of them,
// each with its comment list, posting the engine's progress notification
// (the screen's, "DownloadUpdateNotification", or the detail panel's,
// "DownloadDetailUpdateNotification") after each, about forty a second: a
// burst like a fast download's.
inline void progressBurst(VEXODatabaseManager& db, QObject* engine, ChapterSpec spec, const QString& notification)
{
    while (spec.pagesDone < spec.pages) {
        ++spec.pagesDone;
        spec.tucaoDone = qMin(spec.pages, spec.tucaoDone + 1);
        VEXODatabaseManager::persistentStoreCoordinator()->lock();
        storeProgress(db, { spec });
        VEXODatabaseManager::persistentStoreCoordinator()->unlock();
        platform::NotificationCenter::defaultCenter().postNotification(notification, engine,
            { { "DownloadUpdateComicId", spec.comicId }, { "DownloadUpdateChapterId", spec.chapterId } });
        QTest::qWait(25);
    }
}

// Counts, per watched row, the drawing passes of the window in which the
// row (the cell or anything in it) was drawn: the window's update requests
// number the passes.
class RowPaints : public QObject {
public:
    explicit RowPaints(QWidget* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    void watch(const QString& row, QWidget* cell)
    {
        m_rowOf.insert(cell, row);
        cell->installEventFilter(this);
        for (QWidget* child : cell->findChildren<QWidget*>()) {
            m_rowOf.insert(child, row);
            child->installEventFilter(this);
        }
    }
    void clear() { m_passes.clear(); }
    int passes(const QString& row) const { return int(m_passes.value(row).size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            ++m_pass;
        else if (event->type() == QEvent::Paint && m_rowOf.contains(watched))
            m_passes[m_rowOf.value(watched)].insert(m_pass);
        return false;
    }

private:
    QWidget* m_window;
    QHash<QObject*, QString> m_rowOf;
    QHash<QString, QSet<int>> m_passes;
    int m_pass = 0;
};

// Cases of a row that leaves a table of three: the first, the middle one,
// the last.
inline void leavingRowCases()
{
    QTest::addColumn<int>("leaving");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

// Stores the chapter finished and posts the engine's `notification` for it.
inline void finishChapter(VEXODatabaseManager& db, QObject* engine, ChapterSpec spec, const QString& notification)
{
    spec.finished = true;
    VEXODatabaseManager::persistentStoreCoordinator()->lock();
    storeProgress(db, { spec });
    VEXODatabaseManager::persistentStoreCoordinator()->unlock();
    platform::NotificationCenter::defaultCenter().postNotification(notification, engine,
        { { "DownloadUpdateComicId", spec.comicId }, { "DownloadUpdateChapterId", spec.chapterId } });
}

// After the row `gone` (at `leaving`) left the table: the table shows
// `left` in order, each row in the cell it had before (`cells`) at its
// row's place, the rows above it not drawn again, and the cell of the row
// that went put away.
inline void verifyRowLeftAlone(platform::TableView* table, const QStringList& left, const QString& gone, int leaving,
    const QHash<QString, platform::TableViewCell*>& cells, const RowPaints& paints)
{
    QCOMPARE(table->numberOfRowsInSection(0), int(left.size()));
    for (qsizetype i = 0; i < left.size(); ++i) {
        const platform::IndexPath row(0, int(i));
        platform::TableViewCell* cell = cells.value(left.at(i));
        QVERIFY(cell);
        QCOMPARE(table->cellForRowAtIndexPath(row), cell);
        QVERIFY(cell->isVisible());
        QCOMPARE(cell->geometry().top(), qRound(table->rectForRowAtIndexPath(row).top()));
        if (i < leaving)
            QCOMPARE(paints.passes(left.at(i)), 0);
    }
    QVERIFY(!cells.value(gone)->isVisible());
}

// The chapters of the stand-in site as rows of their own, nothing of them
// stored yet (addRows); their records, for the engine's queue.
inline QList<VEXODownloadChapterInfoDTO> addSiteChapters(VEXODatabaseManager& db,
    const QList<devsite::ChapterRef>& chapters)
{
    QList<ChapterSpec> specs;
    QList<VEXODownloadChapterInfoDTO> records;
    for (const devsite::ChapterRef& c : chapters) {
        specs << ChapterSpec { c.comicId, c.chapterId, c.index, c.pageCount, c.sizeKb, 0, 0, false, c.name };
        records << recordOf(c);
    }
    addRows(db, specs);
    return records;
}

// What the comic page does before it queues chapters, under the store lock:
// the comic's row when missing, its downloading counters grown by each
// chapter, and the chapter's row. Their records, for the engine's queue.
inline QList<VEXODownloadChapterInfoDTO> addQueuedRows(VEXODatabaseManager& db,
    const QList<devsite::ChapterRef>& chapters)
{
    QList<VEXODownloadChapterInfoDTO> records;
    VEXODatabaseManager::persistentStoreCoordinator()->lock();
    for (const devsite::ChapterRef& c : chapters) {
        std::optional<VEXODownloadComicInfoDTO> comic = db.getDownloadComicWithComic(c.comicId);
        if (!comic) {
            VEXODownloadComicInfoDTO fresh;
            fresh.setComicId(c.comicId);
            db.addDownlaodComicWithComic(fresh);
            comic = fresh;
        }
        comic->setDownloadingChapterCount(comic->downloadingChapterCount() + 1);
        comic->setDownloadingPageCount(comic->downloadingPageCount() + c.pageCount);
        comic->setDownloadingPageSize(comic->downloadingPageSize() + c.sizeKb);
        db.updateDownlaodComicWithComic(*comic);
        db.addDownlaodChapter(recordOf(c));
        records << recordOf(c);
    }
    VEXODatabaseManager::persistentStoreCoordinator()->unlock();
    return records;
}

// The comic's chapter rows given the page count and size that a server
// answer had (huge or negative ones too), their stored pages kept, and the
// comic's counters taken from them again, under the store lock.
inline void setStoredCounts(VEXODatabaseManager& db, const QString& comicId, int pages, int kilobytes)
{
    VEXODatabaseManager::persistentStoreCoordinator()->lock();
    for (platform::ManagedObject* object : db.fetchWithTemplate(QStringLiteral("GetAllDownloadChapter"))) {
        auto* row = static_cast<DownloadChapter*>(object);
        if (row->comicId() == comicId) {
            row->setImageCount(pages);
            row->setImageSize(kilobytes);
        }
    }
    QVERIFY(db.save());
    QVERIFY(db.updateDownlaodComicWithComic(VEXODownloadCounters::fromChapters(
        *db.getDownloadComicWithComic(comicId), db.getDownloadChapterWithComicId(comicId))));
    VEXODatabaseManager::persistentStoreCoordinator()->unlock();
}

// Every download row gone, and the comic-book folder emptied.
inline void clearDownloads(VEXODatabaseManager& db)
{
    for (const QString& entity : { QStringLiteral("GetAllDownloadChapter"), QStringLiteral("GetAllDownloadComic") }) {
        for (platform::ManagedObject* row : db.fetchWithTemplate(entity))
            db.managedObjectContext()->deleteObject(row);
    }
    QVERIFY(db.save());
    QDir(VEXOUtility::comicBookDirectory()).removeRecursively();
}

// The eight counters of a comic row, in the order of the record.
inline QList<int> countersOf(const VEXODownloadComicInfoDTO& c)
{
    return { c.downloadChapterCount(), c.downloadPageCount(), c.downloadPageSize(), c.downloadingChapterCount(),
        c.downloadingPageCount(), c.downloadingPageSize(), c.downloadingCompletePageCount(),
        c.downloadingCompleteTucaoCount() };
}

// Free chapters of the stand-in site, those nearest `pages` pages first.
inline QList<devsite::ChapterRef> freeChapters(const devsite::DevSite& site, int count, int pages = 10)
{
    QList<devsite::ChapterRef> all;
    for (const QString& comicId : site.comicIdsOfKind(0)) {
        const devsite::ComicRef comic = *site.comic(comicId);
        for (const devsite::ChapterRef& c : comic.chapters)
            all << *site.chapter(c.chapterId);
    }
    std::stable_sort(all.begin(), all.end(),
        [pages](const auto& a, const auto& b) { return qAbs(a.pageCount - pages) < qAbs(b.pageCount - pages); });
    return all.mid(0, count);
}

// `count` free chapters of one comic of the stand-in site (not `otherThan`),
// of 8 to 20 pages.
inline QList<devsite::ChapterRef> chaptersOfOneComic(const devsite::DevSite& site, int count,
    const QString& otherThan = {})
{
    for (const QString& comicId : site.comicIdsOfKind(0)) {
        if (comicId == otherThan)
            continue;
        QList<devsite::ChapterRef> chosen;
        const devsite::ComicRef comic = *site.comic(comicId);
        for (const devsite::ChapterRef& c : comic.chapters) {
            if (c.pageCount <= 20 && chosen.size() < count)
                chosen << *site.chapter(c.chapterId);
        }
        if (chosen.size() == count)
            return chosen;
    }
    return {};
}

} // namespace downloadtest
