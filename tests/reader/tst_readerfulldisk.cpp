// A bookmark on a full disk: the home lies on a small file system filled to
// its last byte. The bookmark cannot be stored: the reader is told so
// plainly, with the failure mark, never that it was added; with room again
// the same tap stores it once.

#include "ReaderFixture.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDisk.h"

#include <QTest>

class TestReaderFullDisk : public QObject {
    Q_OBJECT
    testsupport::ReaderFixture m_fx;
    testsupport::SmallDisk m_disk;
    bool m_mounted = false;

    static VEXODatabaseManager& db() { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.start([this](const QString& home) {
            m_mounted = m_disk.mount(home, 8 * 1024);
            return true;
        }));
        if (!m_mounted)
            QSKIP("cannot mount a small file system here");
    }

    void cleanup()
    {
        m_disk.free();
        m_fx.closeReader();
    }

    void bookmarkThatCannotBeSavedIsNotToldAsAdded()
    {
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_fx.open(comic.comicId, comic.chapters.first().chapterId);
        QVERIFY(m_fx.waitForReader());
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        QVERIFY(m_disk.fill());

        PERSON_TAP(m_fx.screen()->menuView()->addBookmarkButton());
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(m_fx.screen());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("存储空间不足，书签未能保存"));
        QVERIFY(testsupport::noticeShowsPicture(hud, QStringLiteral("wrongcue.png")));
        QVERIFY(db().getBookmarkWithComic(comic.comicId).isEmpty());
        platform::ProgressHUD::hideHUDForView(m_fx.screen(), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Room again: the same tap adds it, once.
        QVERIFY(m_disk.free());
        PERSON_TAP(m_fx.screen()->menuView()->addBookmarkButton());
        hud = platform::ProgressHUD::HUDForView(m_fx.screen());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("书签添加成功"));
        QCOMPARE(db().getBookmarkWithComic(comic.comicId).size(), 1);
    }
};

QTEST_MAIN(TestReaderFullDisk)
#include "tst_readerfulldisk.moc"
