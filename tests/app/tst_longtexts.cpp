// The running app against the stand-in site when the site's texts are far
// longer than the demo's: comic names, authors, chapter names and comments
// that mix Chinese, Latin letters, "&" and markup. The catalogue, the comic
// page with its chapters and comments, the reader with its bars, status
// strip, help and page comments, the download screen with its panel, the
// shelf and the about screen are looked at in both orientations; every text
// stays in its place, whole or shortened, never cut off or run into
// another. With INKFOX_SHOTS_DIR set, each state is also written there as
// a PNG.

#include "account/VEXOAboutSoftViewController.h"
#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSortView.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOCommentaryView.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadCell.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"
#include "platform/Label.h"
#include "platform/TableView.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/AppWalk.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TextFit.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A name of the length and mix the site sends: Chinese, Latin letters, "&"
// and markup that must show as text.
const QString kLongText = QStringLiteral("猫&狗 <b>0</b> 的漫长旅途 Long & Winding 第一百二十三话 <i>终</i>");

// A comment that a landscape bubble holds on one line.
const QString kBubbleText = QStringLiteral("probe one");

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    QString m_shots;
    // Page-image pixels per point of a landscape page: a bubble laid in
    // landscape keeps its rectangle of the image when the screen turns.
    qreal m_landscapePixelsPerPoint = 0;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    void turnTo(bool portrait) { testsupport::turnTo(window(), portrait); }

    static QString side(bool portrait) { return portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"); }

    // Looks at `scope` as it shows now: every text in it fits its place and
    // every notice is whole and on top.
    void look(QWidget* scope, const QString& name)
    {
        QTest::qWait(30);
        if (!m_shots.isEmpty())
            QVERIFY(window()->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
        const QStringList problems = testsupport::textsThatDoNotFit(scope);
        QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        const QStringList notices = testsupport::noticeProblems(window());
        QVERIFY2(notices.isEmpty(), qPrintable(name + QStringLiteral(": ") + notices.join(QStringLiteral("; "))));
    }

// Looks, and stops the test function at a text that does not fit.
#define LOOK(scope, name)                                                                                          \
    do {                                                                                                           \
        look(scope, name);                                                                                         \
        if (QTest::currentTestFailed())                                                                            \
            return;                                                                                                \
    } while (false)

    void swipeRight(QWidget* page)
    {
        const QPoint from(page->width() / 4, page->height() / 2);
        (void)person::drag(page, from, from + QPoint(300, 0), 8, 16);
    }

    // The first comic of the stand-in site with at least three chapters.
    devsite::ComicRef comicWithChapters() const
    {
        for (const QString& id : m_site->comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_site->comic(id);
            if (comic.chapters.size() >= 3)
                return comic;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        testsupport::prepareWalk(m_home, m_shots);
        if (QTest::currentTestFailed())
            return;
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        // Every name, title and comment of the catalogue, the comic page,
        // the reader and the comment lists comes back long. (The page
        // comments keep theirs: a bubble is sized for its text.)
        const devsite::FaultRule longTexts = devsite::FaultRule::texts(
            QStringLiteral("name,comic_name,author_name,nick_name,nickname,last_update_chapter_name,title,content,"
                           "group_user"),
            kLongText);
        for (const char* path : { "ios/pad/list.php", "ios/pad/search.php", "ios/pad/comic_127.php",
                 "ios/pad/chapter_127.php", "ios/pad/comment_list.php", "ios/pad/comment_reply.php",
                 "v3/app/ios/pad/comment/replylist" })
            m_site->setFault(QString::fromLatin1(path), longTexts);

        testsupport::startApp(m_delegate);
        if (QTest::currentTestFailed())
            return;
        if (WelcomeViewController* pager = root()->welcomeView()) {
            pager->welcomeScrollView()->setContentOffset(QPointF(4 * pager->width(), 0));
            PERSON_TAP(platform::viewWithTag(pager, WelcomeViewController::kFirstPageTag + 4));
        }
        QVERIFY(!root()->welcomeView());
    }

    void cleanupTestCase() { m_delegate.reset(); }

    // A failed look leaves its screen open: it goes, so that the next
    // function starts on the root screen.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        for (int tag : { int(VEXOViewTag::kDownloadDetail), int(VEXOViewTag::kComicPage), 40000000, 4000000,
                 50000008, 5000008, int(VEXOViewTag::kDownloadDetailMask) }) {
            while (QWidget* view = platform::viewWithTag(root(), tag))
                delete view;
        }
        for (auto* reader : window()->findChildren<VEXOReadHomePageViewController*>())
            reader->deleteLater();
        if (VEXOSettingView* settings = root()->settingView())
            PERSON_TAP(settings->backButton());
        QTest::qWait(300);
    }

    void bothOrientations_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    // Home and a category list with long names and authors.
    void catalogue_data() { bothOrientations_data(); }
    void catalogue()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        PERSON_TAP(root()->dockView()->button(100));
        VEXORecommentView* home = root()->recommentView();
        QTRY_VERIFY_WITH_TIMEOUT(home && !home->list().isEmpty() && !home->request().isRunning(), 10000);
        QCOMPARE(home->list().first().comicName(), kLongText);
        LOOK(window(), QStringLiteral("10-home-") + side(portrait));
        PERSON_TAP(root()->dockView()->button(101));
        VEXOSortView* list = root()->sortView();
        QTRY_VERIFY_WITH_TIMEOUT(list && !list->request().isRunning() && !list->list().isEmpty(), 10000);
        LOOK(window(), QStringLiteral("11-category-") + side(portrait));
    }

    // The comic page: its header and its chapter list with long chapter
    // names, and its comment list.
    void comicPage_data() { bothOrientations_data(); }
    void comicPage()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        const devsite::ComicRef comic = *m_site->comic(m_site->comicIds().first());
        // The list behind the page has put its loading notice away.
        const auto noticeShown = [this] {
            for (platform::ProgressHUD* notice : window()->findChildren<platform::ProgressHUD*>()) {
                if (notice->isVisible())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(), 10000);
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comic.comicId, root()));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->chapterListDTOArray().isEmpty(), 10000);
        QCOMPARE(page->chapterListDTOArray().first().name(), kLongText);
        LOOK(page, QStringLiteral("20-comic-") + side(portrait));

        PERSON_TAP(page->pinglunButton());
        QPointer<VEXOCommentaryView> comments
            = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        QVERIFY(comments);
        QTRY_VERIFY_WITH_TIMEOUT(!comments->commentList().isEmpty(), 10000);
        LOOK(comments, QStringLiteral("21-comments-") + side(portrait));
        QPointer<QWidget> mask = platform::viewWithTag(root(), 5000008);
        QVERIFY(mask);
        PERSON_TAP_AT(platform::viewWithTag(mask, 5000009), QPoint(20, mask->height() / 2));
        QTRY_VERIFY(!comments);
        swipeRight(page);
        QTRY_VERIFY(!page);
    }

    // The reader: the status strip under the page with the bars hidden
    // (its page number always whole), the bars, the help overlay (its
    // closing words once) and a page comment's bubble, whose text shrinks
    // with it when the page shows smaller.
    void reader_data() { bothOrientations_data(); }
    void reader()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        const devsite::ComicRef comic = comicWithChapters();
        const devsite::ChapterRef chapter = *m_site->chapter(comic.chapters.first().chapterId);
        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(comic.comicId, chapter.chapterId, QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        QTRY_VERIFY_WITH_TIMEOUT(reader->readComicManager() && reader->comicViewManager()->pageView(0)
                && reader->comicViewManager()->pageView(0)->hasImage(),
            10000);
        QTRY_VERIFY(!reader->isOrientationPending());
        const QString name = QStringLiteral("30-reader-") + side(portrait);

        // Bars hidden: the strip shows the title as far as it goes and the
        // page number whole.
        QTRY_VERIFY(reader->isMenuHidden());
        VEXOTuCaoMenuView* menu = reader->comicViewManager()->tucaoMenuView();
        const QString pageText = QStringLiteral("%1/%2").arg(reader->currentPageIndex() + 1).arg(chapter.pages.size());
        QTRY_VERIFY(menu->tucaoMesLabel()->text().contains(pageText));
        const QStringList stripLines = menu->tucaoMesLabel()->visibleLines();
        QCOMPARE(stripLines.size(), 1);
        QVERIFY2(stripLines.first().endsWith(QStringLiteral("  ") + pageText), qPrintable(stripLines.first()));
        // Whatever the title's mix of characters: every cut of the long
        // name, as the reader sets the strip's line when a page changes.
        const QString latin = QStringLiteral("Wild & <b>lively</b> fill-ins, ijl.;:, 猫狗 MWmw &amp; 0123");
        QStringList titles;
        for (qsizetype length = 1; length <= kLongText.size(); ++length)
            titles << kLongText.left(length) + QStringLiteral("-") + kLongText.right(length);
        for (qsizetype length = 1; length <= latin.size(); ++length)
            titles << latin.left(length) + QStringLiteral("-") + latin.mid(length);
        for (const QString& title : std::as_const(titles)) {
            reader->comicViewManager()->updateTucaoMenuWithBasicMes(title, pageText, 0);
            const QString shown = menu->tucaoMesLabel()->visibleLines().value(0);
            QVERIFY2(shown.endsWith(QStringLiteral("  ") + pageText),
                qPrintable(QStringLiteral("%1: \"%2\" shows as \"%3\"").arg(name, title, shown)));
        }
        LOOK(reader, name + QStringLiteral("-strip"));

        // A bubble of one line of text in landscape: in portrait the page
        // shows smaller, and so does the bubble with its text.
        VEXOPictureImageView* page = reader->comicViewManager()->pageView(0);
        QTRY_VERIFY(page->tucaoList());
        VEXOTucao probe;
        probe.setTucaoId(QStringLiteral("probe"));
        probe.setContent(kBubbleText);
        probe.setX(page->image().width() / 4);
        probe.setY(page->image().height() / 3);
        probe.setWidth(page->image().width() / 4);
        probe.setHeight(page->image().height() / 20);
        TucaoView* bubble = page->showNewOrEditedTucao(probe);
        QVERIFY(bubble && bubble->parentWidget());
        if (!portrait) {
            m_landscapePixelsPerPoint = qreal(page->image().width()) / bubble->parentWidget()->width();
            const QFontMetricsF metrics(TucaoView::contentFont());
            probe.setWidth(int(std::ceil((metrics.horizontalAdvance(kBubbleText) + 4) * m_landscapePixelsPerPoint)));
            probe.setHeight(int(std::ceil((metrics.height() + 2) * m_landscapePixelsPerPoint)));
        } else {
            QVERIFY2(m_landscapePixelsPerPoint > 0, "the landscape row runs first");
            const QFontMetricsF metrics(TucaoView::contentFont());
            probe.setWidth(int(std::ceil((metrics.horizontalAdvance(kBubbleText) + 4) * m_landscapePixelsPerPoint)));
            probe.setHeight(int(std::ceil((metrics.height() + 2) * m_landscapePixelsPerPoint)));
        }
        bubble = page->showNewOrEditedTucao(probe);
        QVERIFY(bubble && bubble->isVisibleTo(reader));
        const QRectF text = bubble->textRect();
        QVERIFY2(QRectF(bubble->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(text),
            qPrintable(QStringLiteral("%1: text %2x%3 in a bubble of %4x%5")
                           .arg(name)
                           .arg(text.width())
                           .arg(text.height())
                           .arg(bubble->width())
                           .arg(bubble->height())));
        LOOK(reader, name + QStringLiteral("-bubble"));

        // The bars over the page: the long title ends before the chapter
        // button; the page-comment button's caption keeps
        // inside its green disc, clear of the ring at the screen's edge.
        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
        {
            platform::Label* title = reader->menuView()->comicBasicInf();
            const QString shown = title->visibleLines().value(0);
            QVERIFY(!shown.isEmpty());
            const qreal end = title->mapTo(reader, title->contentsRect().topLeft()).x()
                + QFontMetricsF(title->font()).horizontalAdvance(shown);
            const int button = reader->menuView()->chapterButton()->mapTo(reader, QPoint(0, 0)).x();
            QVERIFY2(end <= button, qPrintable(QStringLiteral("%1: the title \"%2\" runs to %3, under the button at %4")
                                                   .arg(name, shown).arg(end).arg(button)));
        }
        platform::Label* caption = nullptr;
        for (platform::Label* label : menu->findChildren<platform::Label*>())
            caption = label->text() == QStringLiteral("吐槽") ? label : caption;
        QVERIFY(caption);
        {
            const qreal wide = QFontMetricsF(caption->font()).horizontalAdvance(caption->text());
            const QPointF middle = caption->geometry().center();
            const QPointF centre = QRectF(menu->mainButton()->geometry()).center();
            for (qreal x : { middle.x() - wide / 2, middle.x() + wide / 2 }) {
                QVERIFY2(QLineF(centre, QPointF(x, middle.y())).length() <= menu->mainButton()->width() / 2.0 - 4,
                    qPrintable(QStringLiteral("%1: the caption reaches %2 of a %3-point button")
                                   .arg(name)
                                   .arg(x)
                                   .arg(menu->mainButton()->width())));
            }
        }
        LOOK(reader, name + QStringLiteral("-bars"));

        // The help overlay shows each of its pictures once.
        PERSON_TAP(reader->menuView()->helpButton());
        QPointer<VEXOHelpView> help = qobject_cast<VEXOHelpView*>(platform::viewWithTag(reader, VEXOHelpView::kTag));
        QVERIFY(help && help->isVisible());
        // Its closing button says what it does in words of its own; the
        // picture it shares with the card beside it carries none.
        QCOMPARE(help->displayMenuButton()->currentTitle(), QStringLiteral("我知道了，开始阅读"));
        LOOK(reader, name + QStringLiteral("-help"));
        PERSON_TAP(help->displayMenuButton());
        QTRY_VERIFY(!help);

        reader->showMenuView(false);
        PERSON_TAP(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
    }

    // The download screen and its detail panel in both modes: long comic
    // and chapter names; a chapter name takes the room up to the size
    // column.
    void downloads_data() { bothOrientations_data(); }
    void downloads()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        fillDownloads();
        PERSON_TAP(root()->dockView()->button(106));
        VEXODownloadView* screen = root()->downloadView();
        QVERIFY(screen);
        for (bool finished : { false, true }) {
            PERSON_TAP(screen->tabLabel(finished ? VEXODownloadView::kFinishedTabTag : VEXODownloadView::kDownloadingTabTag));
            const QString name = QStringLiteral("40-downloads-%1-%2").arg(finished ? "finished" : "unfinished", side(portrait));
            LOOK(window(), name);
            platform::TableViewCell* row = nullptr;
            for (platform::TableViewCell* cell : screen->downloadTableView()->visibleCells())
                row = row ? row : cell;
            QVERIFY(row);
            PERSON_TAP_AT(row->contentView(), QPoint(300, 20));
            QPointer<VEXODownloadDetailView> panel
                = qobject_cast<VEXODownloadDetailView*>(platform::viewWithTag(root(), VEXOViewTag::kDownloadDetail));
            QVERIFY(panel && panel->isVisible());
            QCOMPARE(panel->isFinshDownloadMode(), finished);
            LOOK(panel, name + QStringLiteral("-panel"));
            const QList<platform::TableViewCell*> cells = panel->chapterListTableView()->visibleCells();
            QVERIFY(!cells.isEmpty());
            for (platform::TableViewCell* cell : cells) {
                auto* chapterRow = qobject_cast<VEXODownloadCell*>(cell);
                QVERIFY(chapterRow);
                QVERIFY2(chapterRow->chapterName()->geometry().right() >= chapterRow->chapterInfo()->x() - 10,
                    qPrintable(QStringLiteral("%1: the name ends at %2, the size column starts at %3")
                                   .arg(name)
                                   .arg(chapterRow->chapterName()->geometry().right())
                                   .arg(chapterRow->chapterInfo()->x())));
            }
            PERSON_TAP(root()->dockView()->button(106));
            QTRY_VERIFY(!panel);
        }
    }

    // The shelf with long names, each tab.
    void shelf_data() { bothOrientations_data(); }
    void shelf()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        fillShelf();
        PERSON_TAP(root()->dockView()->button(105));
        VEXOBookshelfView* screen = root()->bookshelfView();
        QVERIFY(screen);
        for (int tab : { VEXOBookshelfView::kShelfTab, VEXOBookshelfView::kRecentTab, VEXOBookshelfView::kBookmarkTab }) {
            PERSON_TAP(screen->tabLabel(tab));
            LOOK(window(), QStringLiteral("50-shelf-%1-%2").arg(tab).arg(side(portrait)));
        }
    }

    // The about screen: its box of labels and its framed text stand apart.
    void about_data() { bothOrientations_data(); }
    void about()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        PERSON_TAP(root()->dockView()->button(108));
        QPointer<VEXOSettingView> panel = root()->settingView();
        QVERIFY(panel);
        QTRY_VERIFY(window()->rect().contains(panel->geometry()));
        PERSON_TAP(panel->settingViewController()->rowView(1, 4));
        auto* about = qobject_cast<VEXOAboutSoftViewController*>(panel->topViewController());
        QVERIFY(about && about->isVisible());
        QWidget* box = about->labels().first()->parentWidget();
        QVERIFY(!box->geometry().intersects(about->textView()->geometry()));
        LOOK(panel, QStringLiteral("60-about-") + side(portrait));
        PERSON_TAP(about->topView()->backButton());
        PERSON_TAP(panel->backButton());
        QTRY_VERIFY(!panel);
    }

private:
    // A comic with long names in the download store: one finished chapter
    // and two unfinished ones.
    void fillDownloads() { testsupport::fillDownloads(*m_site, kLongText); }

    // Comics with long names on the shelf, a bookmark and a recent read.
    void fillShelf()
    {
        if (!VEXOAppGlobalData::shareAppGlobalData().bookShelfManager().getAllBookshelf().isEmpty())
            return;
        testsupport::ShelfFill fill;
        fill.comics = 3;
        fill.marked = 3;
        fill.text = kLongText;
        testsupport::fillShelf(*m_site, fill);
    }
};

QTEST_MAIN(TestLongTexts)
#include "tst_longtexts.moc"
