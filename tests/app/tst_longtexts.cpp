// The running app against the stand-in site when the site's texts are far
// longer than the demo's: comic names, authors, chapter names and comments
// that mix Chinese, Latin letters, "&" and markup. The catalogue with its
// search results, the comic page with its header, chapters and comments,
// the reader with its bars, status strip, help, page comments and its
// chapter and bookmark lists, the download screen with its panel, the
// shelf and the about screen are looked at in both orientations; every text stays in its place, whole or
// shortened, never cut off or run into another, and keeps a clear space
// from what stands beside it. With INKFOX_SHOTS_DIR set, each state is
// also written there as a PNG.

#include "account/VEXOAboutSoftViewController.h"
#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOComicListCell.h"
#include "catalogue/VEXOComicListView.h"
#include "catalogue/VEXOFontView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "comic/VEXOChapterCell.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOCommentaryView.h"
#include "common/VEXOCountText.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOComicDownloadCell.h"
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
#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOBookmarkPanelCell.h"
#include "reader/VEXOChapterManager.h"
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
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A name of the length and mix the site sends: Chinese, Latin letters, "&"
// and markup that must show as text.
const QString kLongText = QStringLiteral("猫&狗 <b>0</b> 的漫长旅途 Long & Winding 第一百二十三话 <i>终</i>");

// A comment that a landscape bubble holds on one line.
const QString kBubbleText = QStringLiteral("probe one");

// A name with emoji: faces, animals, objects, a heart with its emoji
// selector, among Chinese and Latin letters.
const QString kEmojiText = QStringLiteral("猫🐱🎉👍😀❤️ Fox 🦊");

// The emoji of that name, alone: faces (drawn as outlines by some faces),
// animals, objects, the heart with its emoji selector.
const QString kEmojiOnly = QStringLiteral("🐱😀❤️🎉👍🦊");

// The clear space a text keeps from what stands beside it on its line.
constexpr qreal kTextGap = 4;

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
        setSiteTexts(kLongText);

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

    // Search results with long names and authors: every text in its row,
    // the name clear of the update age beside it.
    void search_data() { bothOrientations_data(); }
    void search()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        PERSON_TAP(root()->dockView()->button(107));
        VEXOSearchView* screen = root()->searchView();
        QVERIFY(screen);
        QLineEdit* bar = screen->searchBarView();
        PERSON_TAP(bar);
        bar->clear();
        // A keyword the site finds: the start of a comic's own name.
        person::type(bar, m_site->comic(m_site->comicIds().first())->name.left(1));
        person::key(bar, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screen->comicListView() && screen->comicListView()->isVisible()
                && !screen->getSearchListArray().isEmpty(),
            10000);
        QCOMPARE(screen->getSearchListArray().first().comicName(), kLongText);
        const QString name = QStringLiteral("12-search-") + side(portrait);
        LOOK(window(), name);
        const QList<platform::TableViewCell*> cells = screen->comicListView()->comicListTableView()->visibleCells();
        QVERIFY(!cells.isEmpty());
        for (platform::TableViewCell* cell : cells) {
            auto* row = qobject_cast<VEXOComicListCell*>(cell);
            QVERIFY(row && row->nameView() && row->authorView());
            for (VEXOFontView* text : { row->nameView(), row->authorView() }) {
                const qreal drawn = QFontMetricsF(text->textFont())
                                        .horizontalAdvance(text->shownText() + (text->isCut() ? "..." : ""));
                QVERIFY2(text->x() + drawn <= row->contentView()->width(),
                    qPrintable(QStringLiteral("%1: \"%2\" runs out of its row").arg(name, text->shownText())));
                if (text == row->nameView() && !row->gengxinLabel()->text().isEmpty()) {
                    const QRectF age = testsupport::drawnLines(row->gengxinLabel());
                    QVERIFY2(text->x() + drawn + kTextGap <= age.left(),
                        qPrintable(QStringLiteral("%1: the name runs into \"%2\"").arg(name, row->gengxinLabel()->text())));
                }
            }
        }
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
        // The header's long name ends short of the comment tab, and the
        // long author short of the state beside it (landscape) or of the
        // tab's foot (portrait).
        {
            const QString name = QStringLiteral("20-comic-") + side(portrait);
            const QRectF title = testsupport::drawnLines(page->comicName());
            const QRect tab = page->pinglunButton()->geometry();
            QVERIFY2(title.right() + kTextGap <= tab.x(),
                qPrintable(QStringLiteral("%1: the name ends at %2, the comment tab starts at %3")
                               .arg(name)
                               .arg(title.right())
                               .arg(tab.x())));
            const QRectF author = testsupport::drawnLines(page->authorName());
            const QRectF state = testsupport::drawnLines(page->qingkuangLabel());
            const bool oneLine = author.top() < state.bottom() && state.top() < author.bottom();
            const qreal next = oneLine ? state.left() : qreal(tab.x());
            QVERIFY2(author.right() + kTextGap <= next,
                qPrintable(QStringLiteral("%1: the author ends at %2, what stands beside it starts at %3")
                               .arg(name)
                               .arg(author.right())
                               .arg(next)));
        }

        PERSON_TAP(page->pinglunButton());
        QPointer<VEXOCommentaryView> comments
            = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        QVERIFY(comments);
        QTRY_VERIFY_WITH_TIMEOUT(!comments->commentList().isEmpty(), 10000);
        LOOK(comments, QStringLiteral("21-comments-") + side(portrait));
        lookAtCommentRows(comments, QStringLiteral("21-comments-") + side(portrait));
        if (QTest::currentTestFailed())
            return;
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
        // The comment count's ink keeps inside the disc too, whatever its
        // digits, and so does the word shown while it loads.
        {
            platform::Label* count = menu->tucaoNumLabel();
            const QString shown = count->text();
            const QPointF centre = QRectF(menu->mainButton()->geometry()).center();
            const qreal inside = menu->mainButton()->width() / 2.0 - 4;
            for (const QString& text : { VEXOCountText::pageCommentCount(2), VEXOCountText::pageCommentCount(9999),
                     QStringLiteral("加载中") }) {
                count->setText(text);
                const QFontMetricsF metrics(count->font());
                const QRectF lines = testsupport::drawnLines(count);
                const QRectF ink = metrics.tightBoundingRect(count->text()).translated(lines.left(),
                    lines.top() + metrics.ascent());
                for (const QPointF& corner : { ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight() }) {
                    QVERIFY2(QLineF(centre, corner).length() <= inside,
                        qPrintable(QStringLiteral("%1: the count \"%2\" reaches %3,%4 of a %5-point button")
                                       .arg(name, count->text())
                                       .arg(corner.x())
                                       .arg(corner.y())
                                       .arg(menu->mainButton()->width())));
                }
            }
            count->setText(shown);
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

    // The reader's chapter list (目录) and bookmark list with long chapter
    // and comic names: every row as tall as its texts, none of them cut by
    // the row or running into the next one; and so again when the screen
    // turns with the list open.
    void readerPanels_data() { bothOrientations_data(); }
    void readerPanels()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        const devsite::ComicRef comic = comicWithChapters();
        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(comic.comicId, comic.chapters.first().chapterId, QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        QTRY_VERIFY_WITH_TIMEOUT(reader->readComicManager() && reader->comicViewManager()->pageView(0)
                && reader->comicViewManager()->pageView(0)->hasImage(),
            10000);
        QTRY_VERIFY(!reader->isOrientationPending());
        const QString name = QStringLiteral("32-reader-panels-") + side(portrait);

        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
        PERSON_TAP(reader->menuView()->chapterButton());
        QPointer<VEXOChapterManager> chapters = reader->findChild<VEXOChapterManager*>();
        QVERIFY(chapters);
        QTRY_VERIFY_WITH_TIMEOUT(!chapters->isLoading(), 10000);
        QCOMPARE(chapters->chapterList().first().name(), kLongText);
        lookTurningWith(reader, chapters->chaperView(), name + QStringLiteral("-chapters"));
        if (QTest::currentTestFailed())
            return;
        PERSON_TAP_AT(chapters->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!chapters);

        // The page's bookmark, added from the bar, lists the long names.
        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
        PERSON_TAP(reader->menuView()->addBookmarkButton());
        // Its notice read, the list opens.
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(reader));
        PERSON_TAP(reader->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> bookmarks = reader->findChild<VEXOBookmarkManager*>();
        QVERIFY(bookmarks);
        QVERIFY(!bookmarks->mybookmarkList().isEmpty());
        QCOMPARE(bookmarks->mybookmarkList().first().comicName(), kLongText);
        lookTurningWith(reader, bookmarks->mybookmarkView(), name + QStringLiteral("-bookmarks"));
        if (QTest::currentTestFailed())
            return;
        PERSON_TAP_AT(bookmarks->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!bookmarks);

        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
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
            for (platform::TableViewCell* cell : screen->downloadTableView()->visibleCells()) {
                // A comic's name cut short has taken the row's room.
                auto* comicRow = qobject_cast<VEXOComicDownloadCell*>(cell);
                QVERIFY(comicRow);
                platform::Label* comicName = comicRow->comicName();
                if (comicName->visibleLines().value(0) != comicName->text()) {
                    QVERIFY2(comicName->geometry().right() + 1 >= comicRow->width() - 25,
                        qPrintable(QStringLiteral("%1: the name \"%2\" ends at %3 in a row of %4")
                                       .arg(name, comicName->visibleLines().value(0))
                                       .arg(comicName->geometry().right() + 1)
                                       .arg(comicRow->width())));
                }
            }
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

    // Emoji in a comic's name, its chapter rows, its comments, the reader's
    // status strip, a page comment and the bookmark list are drawn with
    // glyphs of their own, never the empty box, and in their own colours,
    // never as black or grey outlines.
    void emoji()
    {
        // The emoji face comes first only after a Latin face of no emoji.
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")),
            "the Latin face is not installed (fonts-liberation2, scripts/setup)");
        turnTo(false);
        setSiteTexts(kEmojiText);
        const auto restore = qScopeGuard([this] { setSiteTexts(kLongText); });
        // A free comic whose first page holds no bookmark yet.
        QString comicId;
        for (const QString& id : m_site->comicIdsOfKind(0))
            comicId = comicId.isEmpty() && id != comicWithChapters().comicId ? id : comicId;
        QVERIFY(!comicId.isEmpty());
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->chapterListDTOArray().isEmpty(), 10000);
        QCOMPARE(page->comicName()->text(), kEmojiText);
        LOOK(page, QStringLiteral("70-emoji-comic"));
        QList<platform::Label*> texts { page->comicName() };
        platform::Label* chapterName = nullptr;
        for (platform::TableViewCell* cell : page->chapterView()->chapterViewTable()->visibleCells()) {
            if (auto* row = qobject_cast<VEXOChapterCell*>(cell); row && !chapterName)
                chapterName = row->chapterName();
        }
        QVERIFY(chapterName);
        QCOMPARE(chapterName->text(), kEmojiText);
        texts << chapterName;

        PERSON_TAP(page->pinglunButton());
        QPointer<VEXOCommentaryView> comments
            = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        QVERIFY(comments);
        QTRY_VERIFY_WITH_TIMEOUT(!comments->commentList().isEmpty(), 10000);
        LOOK(comments, QStringLiteral("71-emoji-comments"));
        const QList<platform::TableViewCell*> rows = comments->tableView()->visibleCells();
        QVERIFY(!rows.isEmpty());
        for (int tag : { 3336, 3338 })
            texts << qobject_cast<platform::Label*>(platform::viewWithTag(rows.first()->contentView(), tag));
        for (platform::Label* text : std::as_const(texts)) {
            QVERIFY(text);
            QVERIFY2(text->text() == kEmojiText, qPrintable(text->text()));
            const QString boxes = testsupport::charactersDrawnAsBoxes(text->text(), text->font());
            QVERIFY2(boxes.isEmpty(), qPrintable(QStringLiteral("\"%1\" drawn as boxes").arg(boxes)));
            const QString grey = greyEmojiIn(text);
            QVERIFY2(grey.isEmpty(), qPrintable(QStringLiteral("\"%1\" drawn without colour").arg(grey)));
        }

        QPointer<QWidget> mask = platform::viewWithTag(root(), 5000008);
        QVERIFY(mask);
        PERSON_TAP_AT(platform::viewWithTag(mask, 5000009), QPoint(20, mask->height() / 2));
        QTRY_VERIFY(!comments);
        PERSON_TAP(page->readButton());
        QPointer<VEXOReadHomePageViewController> reader;
        QTRY_VERIFY_WITH_TIMEOUT((reader = window()->findChild<VEXOReadHomePageViewController*>()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(reader->comicViewManager()->pageView(0)
                && reader->comicViewManager()->pageView(0)->hasImage() && reader->isMenuHidden(),
            10000);
        QTRY_VERIFY(!reader->isOrientationPending());

        // The status strip under the page, shown by a tap on the page.
        platform::Label* strip = reader->comicViewManager()->tucaoMenuView()->tucaoMesLabel();
        QWidget* pager = reader->comicViewManager()->scrollView();
        PERSON_TAP_AT(pager, QPoint(pager->width() / 2, pager->height() / 2));
        QTRY_VERIFY(strip->isVisibleTo(reader));
        // The title, cut to leave room for the page number.
        QTRY_VERIFY(strip->text().startsWith(kEmojiText.left(3)));
        QString grey = greyEmojiIn(strip);
        QVERIFY2(grey.isEmpty(), qPrintable(QStringLiteral("the status strip draws \"%1\" without colour").arg(grey)));

        // A page comment's bubble on the page.
        VEXOPictureImageView* shown = reader->comicViewManager()->pageView(0);
        QTRY_VERIFY(shown->tucaoList());
        VEXOTucao probe;
        probe.setTucaoId(QStringLiteral("emoji"));
        probe.setContent(kEmojiText);
        probe.setX(shown->image().width() / 4);
        probe.setY(shown->image().height() / 3);
        probe.setWidth(shown->image().width() / 3);
        probe.setHeight(shown->image().height() / 10);
        TucaoView* bubble = shown->showNewOrEditedTucao(probe);
        QVERIFY(bubble && bubble->isVisibleTo(reader));
        QCOMPARE(testsupport::charactersDrawnAsBoxes(kEmojiText, bubble->font()), QString());
        grey = testsupport::emojiDrawnWithoutColour(kEmojiOnly, [bubble](const QString& one) {
            VEXOTucao alone = bubble->tucao();
            alone.setContent(one);
            bubble->setTucao(alone);
            return drawnOnWhite(bubble);
        });
        QVERIFY2(grey.isEmpty(), qPrintable(QStringLiteral("a page comment draws \"%1\" without colour").arg(grey)));

        // The page's bookmark in the bookmark list.
        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
        PERSON_TAP(reader->menuView()->addBookmarkButton());
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(reader));
        PERSON_TAP(reader->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> bookmarks = reader->findChild<VEXOBookmarkManager*>();
        QVERIFY(bookmarks);
        auto* row = qobject_cast<VEXOBookmarkPanelCell*>(
            bookmarks->bookmarkTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(row);
        QCOMPARE(row->nameLabel()->text(), kEmojiText);
        LOOK(bookmarks->mybookmarkView(), QStringLiteral("72-emoji-bookmarks"));
        grey = greyEmojiIn(row->nameLabel());
        QVERIFY2(grey.isEmpty(), qPrintable(QStringLiteral("the bookmark list draws \"%1\" without colour").arg(grey)));
        PERSON_TAP_AT(bookmarks->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!bookmarks);

        reader->showMenuView(false);
        QTRY_VERIFY(!reader->isMenuHidden());
        PERSON_TAP(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
        swipeRight(page);
        QTRY_VERIFY(!page);
    }

private:
    // `view` as it draws itself over white.
    static QImage drawnOnWhite(QWidget* view)
    {
        // With an alpha channel: text on it is smoothed in grey, never in
        // the coloured fringes of smoothing meant for a screen's stripes.
        QImage picture(view->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    }

    // The emoji of kEmojiOnly that `label` draws without colour, each shown
    // alone in it in black; the label keeps its text and colour.
    static QString greyEmojiIn(platform::Label* label)
    {
        const QString text = label->text();
        const QColor pen = label->textColor();
        label->setTextColor(Qt::black);
        const QString grey = testsupport::emojiDrawnWithoutColour(kEmojiOnly, [label](const QString& one) {
            label->setText(one);
            return drawnOnWhite(label);
        });
        label->setText(text);
        label->setTextColor(pen);
        return grey;
    }

    // Names, titles and comments of the catalogue, the comic page, the
    // reader and the comment lists all come back as `text`.
    void setSiteTexts(const QString& text)
    {
        const devsite::FaultRule texts = devsite::FaultRule::texts(
            QStringLiteral("name,comic_name,author_name,nick_name,nickname,last_update_chapter_name,title,content,"
                           "content_filter"),
            text);
        for (const char* path : { "ios/pad/list.php", "ios/pad/search.php", "ios/pad/comic_127.php",
                 "ios/pad/chapter_127.php", "ios/pad/comment_list.php", "ios/pad/comment_reply.php",
                 "v3/app/ios/pad/comment/replylist" })
            m_site->setFault(QString::fromLatin1(path), texts);
    }

    // The comment rows shown: a long nickname keeps to its one line, with
    // the level mark beside that line and the comment text right under it.
    void lookAtCommentRows(VEXOCommentaryView* comments, const QString& name)
    {
        int marked = 0;
        const QList<platform::TableViewCell*> cells = comments->tableView()->visibleCells();
        QVERIFY(!cells.isEmpty());
        for (platform::TableViewCell* cell : cells) {
            QWidget* content = cell->contentView();
            auto* nickname = qobject_cast<platform::Label*>(platform::viewWithTag(content, 3336));
            QWidget* mark = platform::viewWithTag(content, 3335);
            QWidget* text = platform::viewWithTag(content, 3338);
            QVERIFY(nickname && mark && text);
            const QRectF line = testsupport::drawnLines(nickname);
            if (mark->isVisibleTo(content)) {
                ++marked;
                QVERIFY2(mark->y() >= line.top() - 1 && mark->geometry().bottom() <= line.bottom() + 1,
                    qPrintable(QStringLiteral("%1: the mark at %2 to %3 stands beside no line of the name (%4 to %5)")
                                   .arg(name)
                                   .arg(mark->y())
                                   .arg(mark->geometry().bottom())
                                   .arg(line.top())
                                   .arg(line.bottom())));
            }
            QVERIFY2(text->y() - line.bottom() <= 12,
                qPrintable(QStringLiteral("%1: %2 points between the name and the comment")
                               .arg(name)
                               .arg(text->y() - line.bottom())));
            // A name cut short has taken the line's room: its mark and time
            // end at the reply button.
            QWidget* time = platform::viewWithTag(content, 3337);
            QWidget* reply = platform::viewWithTag(content, 3340);
            QVERIFY(time && reply);
            if (nickname->visibleLines().value(0) != nickname->text()) {
                QVERIFY2(reply->x() - (time->geometry().right() + 1) <= 12,
                    qPrintable(QStringLiteral("%1: the name \"%2\" is cut with %3 points free before the reply button")
                                   .arg(name, nickname->visibleLines().value(0))
                                   .arg(reply->x() - (time->geometry().right() + 1))));
            }
        }
        QVERIFY2(marked > 0, qPrintable(name + QStringLiteral(": no row shows a level mark")));
    }

    // Looks at a reader's list panel, turns the screen with it open and
    // looks again, then turns back: in each orientation the panel has
    // rows, and every text of them fits.
    void lookTurningWith(VEXOReadHomePageViewController* reader, QWidget* panel, const QString& name)
    {
        const bool portrait = reader->getCurrentScreenState() == 0;
        for (bool turned : { false, true }) {
            if (turned) {
                turnTo(!portrait);
                QTRY_VERIFY(!reader->isOrientationPending());
                QTRY_COMPARE(reader->getCurrentScreenState(), portrait ? 1 : 0);
            }
            const bool shownPortrait = portrait != turned;
            QTRY_VERIFY(QRect(QPoint(0, 0), reader->size()).contains(panel->geometry()));
            QTRY_COMPARE(panel->geometry().right(), reader->width() - 1);
            auto* table = panel->findChild<platform::TableView*>();
            QVERIFY(table);
            QVERIFY(!table->visibleCells().isEmpty());
            look(panel, name + (turned ? QStringLiteral("-turned-") : QStringLiteral("-")) + side(shownPortrait));
            if (QTest::currentTestFailed())
                return;
        }
        turnTo(portrait);
        QTRY_VERIFY(!reader->isOrientationPending());
    }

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
