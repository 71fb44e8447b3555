// The reader against hostile answers of the stand-in site: a comic record or
// a page list that cannot be loaded shows the fail overlay with reload and
// back instead of a black screen waiting for good, and a page image the
// server spoiled is told as the server's failure, not as a missing network.
//
// case                               | what the reader sees                          | what is kept
// comic record 404 / bad answer      | fail overlay, server text, reload and back    | nothing loaded yet; reload loads
// page list 404 / bad answer / empty | fail overlay, server text, reload and back    | reload loads the chapter
// page image 500                     | fail overlay on the page, server text         | the chapter; reload fetches again
// page image damaged / refused / large| fail overlay on the page, damaged picture     | the chapter; reload fetches again
// a tap on back                      | the reader closes                             | the reading history
// page image fails after a wait      | "正在加载第N页" until then; an opaque overlay  | the placeholder, hidden under it

#include "ReaderFixture.h"
#include "common/LoadingView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOLoadingFailView.h"
#include "reader/VEXOPageCache.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "support/CraftedImages.h"
#include "support/Person.h"
#include "support/TransferDeadline.h"

#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <optional>

class TestReaderFailures : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    devsite::ComicRef m_comic;
    QList<devsite::ChapterRef> m_freshChapters;
    std::optional<testsupport::DeadlineOverride> m_deadline;

    void open(int chapter = 0)
    {
        m_fx.open(m_comic.comicId, m_comic.chapters[chapter].chapterId);
    }
    VEXOLoadingFailView* failView() const
    {
        return m_fx.screen() ? m_fx.screen()->comicViewManager()->failView() : nullptr;
    }
    void setFault(const QString& path, devsite::Fault fault, int amount = 1)
    {
        devsite::FaultRule rule;
        rule.mode = fault;
        rule.amount = amount;
        m_fx.site().setFault(path, rule);
        // A drip ends within a second instead of a minute.
        if (fault == devsite::Fault::Drip && !m_deadline)
            m_deadline.emplace(1000);
    }
    void clearFaults()
    {
        m_fx.site().clearFaults();
        m_deadline.reset();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        // Free chapters enough for a fresh one per page-image case: a page
        // read once comes from the page cache after.
        for (const QString& id : m_fx.site().comicIdsOfKind(0)) {
            m_comic = *m_fx.site().comic(id);
            if (m_comic.chapters.size() >= 4)
                break;
        }
        QVERIFY(m_comic.chapters.size() >= 4);
        // Chapters read by no other case: none of this comic, no first one.
        for (const QString& id : m_fx.site().comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_fx.site().comic(id);
            for (qsizetype i = 1; id != m_comic.comicId && i < comic.chapters.size(); ++i) {
                const std::optional<devsite::ChapterRef> chapter = m_fx.site().chapter(comic.chapters[i].chapterId);
                if (chapter && chapter->isView == 0 && chapter->type != 2 && !chapter->pages.isEmpty())
                    m_freshChapters << *chapter;
            }
        }
        QVERIFY(m_freshChapters.size() >= 9);
    }

    void init() { m_fx.clearSite(); }

    void cleanup()
    {
        m_fx.closeReader();
        m_deadline.reset();
    }

    void chapterThatCannotLoadShowsTheFailView_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("amount");
        const QList<QPair<const char*, devsite::Fault>> faults {
            { "http404", devsite::Fault::Http404 }, { "http500", devsite::Fault::Http500 },
            { "html page", devsite::Fault::NotJson }, { "cut-off json", devsite::Fault::Truncated },
            { "wrong shape", devsite::Fault::WrongShape }, { "array root", devsite::Fault::ArrayRoot },
            { "large body", devsite::Fault::LargeBody }, { "drip", devsite::Fault::Drip },
        };
        for (const char* path : { "ios/pad/comic_127.php", "ios/pad/chapter_127.php" }) {
            for (const auto& f : faults) {
                QTest::addRow("%s, %s", path, f.first)
                    << QString::fromLatin1(path) << int(f.second) << (f.second == devsite::Fault::LargeBody ? 6 : 40);
            }
        }
        // A page list that arrives whole but holds no page.
        QTest::addRow("ios/pad/chapter_127.php, no page") << QStringLiteral("ios/pad/chapter_127.php")
                                                          << int(devsite::Fault::ShortPageList) << 1000;
    }
    void chapterThatCannotLoadShowsTheFailView()
    {
        QFETCH(QString, path);
        QFETCH(int, fault);
        QFETCH(int, amount);
        setFault(path, devsite::Fault(fault), amount);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(failView(), 5000);
        VEXOLoadingFailView* fail = failView();
        QVERIFY(fail->isVisible());
        QVERIFY(!fail->isWaiting());
        QCOMPARE(fail->networkNotice()->text(), VEXOLoadingFailView::kServerFailureText);
        QVERIFY2(person::whyNotReachable(fail->cancelButton()).isEmpty(),
            qPrintable(person::whyNotReachable(fail->cancelButton())));

        // The reload loads the chapter once the server answers again.
        clearFaults();
        PERSON_TAP(fail->reloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.pageShown(), 10000);
        QTRY_VERIFY(!failView());
    }

    void backLeavesAChapterThatCannotLoad()
    {
        setFault(QStringLiteral("ios/pad/chapter_127.php"), devsite::Fault::Http404);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(failView(), 5000);
        PERSON_TAP(failView()->cancelButton());
        QTRY_VERIFY(!m_fx.screen());
    }

    // A page the server spoiled is its fault: never "网络不可用". An error
    // status is the server's failure; a page whose bytes came but are no
    // picture that can be shown (damaged, refused, past the page cap) is
    // told as a damaged picture. Either way the reload fetches it again.
    void spoiledPageImageIsToldAsWhatItIs_data()
    {
        using namespace testsupport::crafted;
        QTest::addColumn<int>("fault"); // on every page image, or:
        QTest::addColumn<QByteArray>("bytes"); // the first page's picture
        QTest::addColumn<bool>("damagedPicture");
        QTest::newRow("http500") << int(devsite::Fault::Http500) << QByteArray() << false;
        QTest::newRow("cut image") << int(devsite::Fault::Truncated) << QByteArray() << true;
        QTest::newRow("html page with 200") << int(devsite::Fault::NotJson) << QByteArray() << true;
        QTest::newRow("JPEG bomb 20000x20000") << int(devsite::Fault::None) << greyJpeg(20000, 20000) << true;
        QTest::newRow("PNG 4000x6000 with data for 1000 rows")
            << int(devsite::Fault::None) << greyPng(4000, 6000, 1000) << true;
        QByteArray noise(200 * 1024, '\0');
        QRandomGenerator random(11);
        for (char& b : noise)
            b = char(random.generate());
        QTest::newRow("random bytes") << int(devsite::Fault::None) << noise << true;
        QTest::newRow("past the page cap") << int(devsite::Fault::None)
                                           << QByteArray(VEXOPageCache::kMaxPageBytes + 1, '\x7f') << true;
    }
    void spoiledPageImageIsToldAsWhatItIs()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damagedPicture);
        // A chapter of its own: a page read once comes from the page cache.
        QVERIFY(!m_freshChapters.isEmpty());
        const devsite::ChapterRef chapter = m_freshChapters.takeFirst();
        const QString firstPage = chapter.pages.first().pageId;
        if (bytes.isEmpty())
            setFault(QStringLiteral("img/page/*"), devsite::Fault(fault));
        else
            m_fx.site().setPageImageBytes(firstPage, bytes);
        const auto serveAgain = qScopeGuard([&] { m_fx.site().setPageImageBytes(firstPage, {}); });
        m_fx.open(chapter.comicId, chapter.chapterId);
        QTRY_VERIFY_WITH_TIMEOUT(failView() && failView()->isVisible(), 10000);
        QVERIFY(!failView()->isWaiting());
        QCOMPARE(failView()->networkNotice()->text(),
            damagedPicture ? VEXOLoadingFailView::kDamagedPictureText : VEXOLoadingFailView::kServerFailureText);
        QVERIFY2(person::whyNotReachable(failView()->reloadButton()).isEmpty(),
            qPrintable(person::whyNotReachable(failView()->reloadButton())));

        clearFaults();
        m_fx.site().setPageImageBytes(firstPage, {});
        PERSON_TAP(failView()->reloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.pageShown(), 10000);
        QTRY_VERIFY(!failView());
    }

    // The damaged-picture notice is whole on the screen in both
    // orientations, and a failure of another kind after a reload says its
    // own words.
    void damagedPictureNoticeFitsAndGivesWay_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void damagedPictureNoticeFitsAndGivesWay()
    {
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        QVERIFY(!m_freshChapters.isEmpty());
        const devsite::ChapterRef chapter = m_freshChapters.takeFirst();
        setFault(QStringLiteral("img/page/*"), devsite::Fault::NotJson);
        m_fx.open(chapter.comicId, chapter.chapterId);
        QTRY_VERIFY_WITH_TIMEOUT(failView() && failView()->isVisible(), 10000);
        platform::Label* notice = failView()->networkNotice();
        QCOMPARE(notice->text(), VEXOLoadingFailView::kDamagedPictureText);
        QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->width(),
            qPrintable(QStringLiteral("%1 > %2").arg(notice->fontMetrics().horizontalAdvance(notice->text())).arg(notice->width())));
        const QRect onScreen(notice->mapTo(notice->window(), QPoint(0, 0)), notice->size());
        QVERIFY(notice->window()->rect().contains(onScreen));

        setFault(QStringLiteral("img/page/*"), devsite::Fault::Http500);
        PERSON_TAP(failView()->reloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(!failView()->isWaiting(), 10000);
        QCOMPARE(failView()->networkNotice()->text(), VEXOLoadingFailView::kServerFailureText);
    }

    // While a page loads, its placeholder names it; when it fails, the fail
    // overlay hides that placeholder whole: every point where a finger meets
    // the overlay itself shows the overlay's own colour, nothing behind it.
    void failViewHidesThePagePlaceholder_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void failViewHidesThePagePlaceholder()
    {
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        // A comic of its own: the other cases' pages sit in the page cache
        // (these never load, so they never do).
        std::optional<devsite::ComicRef> other;
        for (const QString& id : m_fx.site().comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_fx.site().comic(id);
            if (id != m_comic.comicId && !comic.chapters.isEmpty()
                && m_fx.site().chapter(comic.chapters.first().chapterId)->pages.size() > 2) {
                other = comic;
                break;
            }
        }
        QVERIFY(other);
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Http500;
        rule.delayMs = 400;
        m_fx.site().setFault(QStringLiteral("img/page/*"), rule);
        m_fx.open(other->comicId, other->chapters.first().chapterId);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.screen()->comicViewManager()->pageView(1), 10000);
        for (int i : { 0, 1, 2 }) {
            VEXOPictureImageView* page = m_fx.screen()->comicViewManager()->pageView(i);
            QVERIFY(page);
            auto* placeholder = qobject_cast<LoadingView*>(platform::viewWithTag(page, VEXOPictureImageView::kLoadingTag));
            QVERIFY(placeholder);
            QCOMPARE(placeholder->label()->text(), QStringLiteral("正在加载第%1页").arg(i + 1));
        }

        QTRY_VERIFY_WITH_TIMEOUT(failView() && failView()->isVisible(), 10000);
        VEXOLoadingFailView* fail = failView();
        QVERIFY(platform::viewWithTag(m_fx.screen()->comicViewManager()->pageView(0), VEXOPictureImageView::kLoadingTag));
        QWidget* window = fail->window();
        QTest::qWait(30);
        const QImage shot = window->grab().toImage();
        const QRect area(fail->mapTo(window, QPoint(0, 0)), fail->size());
        // Its own notice, spinner and buttons aside (labels let touches
        // through, so the window does not name them).
        const auto onOwnControl = [fail, window](QPoint p) {
            for (QWidget* child : fail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible() && QRect(child->mapTo(window, QPoint(0, 0)), child->size()).contains(p))
                    return true;
            }
            return false;
        };
        QMap<QRgb, int> colours;
        for (int y = area.top(); y < area.bottom(); y += 6) {
            for (int x = area.left(); x < area.right(); x += 6) {
                const QPoint p(x, y);
                if (window->childAt(p) == fail && !onOwnControl(p))
                    ++colours[shot.pixel(x, y)];
            }
        }
        QVERIFY(!colours.isEmpty());
        QStringList seen;
        for (auto it = colours.cbegin(); it != colours.cend(); ++it)
            seen << QStringLiteral("#%1 x%2").arg(it.key() & 0xffffff, 6, 16, QLatin1Char('0')).arg(it.value());
        QVERIFY2(colours.size() == 1, qPrintable(QStringLiteral("the overlay shows through: ") + seen.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestReaderFailures)
#include "tst_readerfailures.moc"
