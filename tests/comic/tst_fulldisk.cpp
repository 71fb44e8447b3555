// The comic page's saves on a full disk: the home lies on a small file
// system filled to its last byte. Adding to the shelf and starting a
// download cannot be stored: the reader is told so plainly, with the
// failure mark, and no button shows a state that was not saved; with room
// again, the same taps store once.

#include "ComicPageFixture.h"

#include "platform/ProgressHUD.h"
#include "store/VEXOBookShelfManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDisk.h"

using namespace comictest;

namespace {

// The notice over the page: its words and whether its mark is `image`.
struct Notice {
    QString text;
    bool marked = false;
};

Notice noticeOn(QWidget* page, const QString& image)
{
    Notice notice;
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(page);
    if (!hud)
        return notice;
    notice.text = hud->labelText();
    notice.marked = testsupport::noticeShowsPicture(hud, image);
    return notice;
}

void hideNotice(QWidget* page)
{
    platform::ProgressHUD::hideHUDForView(page, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
    Fixture m_f;
    testsupport::SmallDisk m_disk;
    bool m_mounted = false;
    QPointer<VEXOComicHomePageView> m_page;

    VEXOBookShelfManager& shelf() { return VEXOAppGlobalData::shareAppGlobalData().bookShelfManager(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start([this](const QString& home) {
            m_mounted = m_disk.mount(home, 8 * 1024);
            return true;
        }));
        if (!m_mounted)
            QSKIP("cannot mount a small file system here");
    }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        m_disk.free();
        dismissAlerts();
        delete m_page;
        m_f.engine.begun.clear();
    }

    void shelfAddThatCannotBeSavedIsNotShownAsDone()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString comicId = m_f.site->comicIdsOfKind(0).at(2);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(m_disk.fill());

        PERSON_TAP(m_page->addBookShelfButton());
        const Notice told = noticeOn(m_page, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能加入书架"));
        QVERIFY(told.marked);
        QVERIFY2(testsupport::noticeProblems(m_page).isEmpty(),
            qPrintable(testsupport::noticeProblems(m_page).join("; ")));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        QVERIFY(!m_f.db().getBookshelfWithComicId(comicId));
        hideNotice(m_page);

        // Room again: the same tap adds it, once.
        QVERIFY(m_disk.free());
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(noticeOn(m_page, QStringLiteral("rightcue.png")).text, QStringLiteral("成功添加书架"));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        QCOMPARE(m_f.db().getBookshelfWithComicIdList({ comicId }).size(), 1);
        hideNotice(m_page);
    }

    void downloadThatCannotBeRecordedIsNotQueued()
    {
        const QString comicId = m_f.site->comicIdsOfKind(0).at(3);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        const QString chapterId = m_page->chapterListDTOArray().first().chapterId();
        QVERIFY(m_disk.fill());

        PERSON_TAP(Fixture::cell(m_page, chapterId)->downButton());
        const Notice told = noticeOn(m_page, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能添加下载"));
        QVERIFY(told.marked);
        QVERIFY(m_f.engine.begun.isEmpty());
        QVERIFY(m_f.db().getDownloadChapterWithComicId(comicId).isEmpty());
        QCOMPARE(m_page->chapterListDTOArray().first().downloadStatus(), 0);
        hideNotice(m_page);

        QVERIFY(m_disk.free());
        PERSON_TAP(Fixture::cell(m_page, chapterId)->downButton());
        QCOMPARE(m_f.engine.begun.size(), 1);
        QCOMPARE(m_f.db().getDownloadChapterWithComicId(comicId).size(), 1);
        QCOMPARE(m_f.db().getAllDownloadComic().size(), 1);
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
