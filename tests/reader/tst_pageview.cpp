// One page of the reader with its comment bubbles, without the network:
// the playback's timing and ring, what stops a pending start, the bubble
// pages, pages without a usable image, whose bubbles take a long press, the
// editor's hand-back, and zooming by double tap and by a two-finger pinch.

#include "ReaderFixture.h"
#include "platform/Animation.h"
#include "platform/NotificationCenter.h"
#include "reader/TucaoView.h"
#include "reader/VEXOPictureImageView.h"
#include "state/VEXOAppGlobalData.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QLineF>
#include <QPointingDevice>
#include <QTest>

#include <memory>

namespace {

QList<VEXOTucao> comments(int count, const QString& userId = QStringLiteral("7"))
{
    QList<VEXOTucao> list;
    for (int i = 0; i < count; ++i) {
        VEXOTucao t;
        t.setTucaoId(QString::number(1000 + i));
        t.setContent(QStringLiteral("吐槽 %1").arg(i));
        t.setUserId(userId);
        t.setX(10 + i);
        t.setY(20 * i);
        t.setWidth(60);
        t.setHeight(15);
        list.append(t);
    }
    return list;
}

QImage pageImage(QSize size = QSize(800, 1200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QList<int> onPage(VEXOPictureImageView* view)
{
    QList<int> ids;
    for (TucaoView* bubble : view->bubblesOnPage())
        ids.append(bubble->tucao().tucaoId().toInt() - 1000);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i < to; ++i)
        r.append(i);
    return r;
}

using testsupport::noticeOn;

} // namespace

class TestPageView : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<VEXOPictureImageView> m_view;

    VEXOPictureImageView* makePage(const QImage& image, int bubbles)
    {
        m_view = std::make_unique<VEXOPictureImageView>(QRect(0, 0, 768, 1024), 0);
        m_view->setCurrentImagePageIndex(0);
        if (!image.isNull())
            m_view->setImage(image);
        m_view->setTucaoViewLists(comments(bubbles));
        m_view->show();
        return m_view.get();
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testsupport::TestHome>();
    }

    void init()
    {
        // Timers and fades at a fiftieth: 2.5 s are 50 ms.
        platform::setAnimationTimeScale(0.02);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(std::nullopt);
        user.setUserId(QString());
    }

    void cleanup()
    {
        m_view.reset();
        platform::setAnimationTimeScale(0);
    }

    // The first bubble 2.5 s + 1.5 s after the start, then one per tick, at
    // most 20 on the page: the 21st takes the first one's place.
    void playbackTimingAndRing()
    {
        // A tenth of real time: 2.5 s are 250 ms, a tick 150 ms.
        platform::setAnimationTimeScale(0.1);
        VEXOPictureImageView* view = makePage(pageImage(), 25);
        QElapsedTimer clock;
        clock.start();
        view->setTucao();
        QVERIFY(view->isTucaoStartPending());
        QVERIFY(onPage(view).isEmpty());
        // A second start while one is pending changes nothing.
        view->setTucao();
        QTRY_VERIFY(!onPage(view).isEmpty());
        const qint64 first = clock.elapsed();
        const int expected = platform::scaledMilliseconds(2.5) + platform::scaledMilliseconds(1.5);
        QVERIFY2(first >= expected * 0.9, qPrintable(QString::number(first)));
        QCOMPARE(onPage(view).first(), 0);
        QVERIFY(view->isTucaoPlaying());
        // The rest at a faster pace: a paused playback goes on where it was.
        view->playTucao(false);
        QVERIFY(!view->isTucaoPlaying());
        const int played = view->currentTucaoShowIndex();
        platform::setAnimationTimeScale(0.002);
        view->playTucao(true);
        QCOMPARE(view->currentTucaoShowIndex(), played);
        QTRY_COMPARE_WITH_TIMEOUT(view->currentTucaoShowIndex(), 25, 5000);
        QTRY_VERIFY(!view->isTucaoPlaying());
        // The 21st took the first one's place, the 25th the fifth one's.
        QCOMPARE(onPage(view), range(5, 25));
        // Hidden, then started again: from the first bubble.
        view->hideTucaoView();
        QVERIFY(onPage(view).isEmpty());
        QCOMPARE(view->currentTucaoShowIndex(), 0);
        view->setTucao();
        QTRY_VERIFY(!onPage(view).isEmpty());
        QCOMPARE(onPage(view).first(), 0);
    }

    // Whatever stops the playback stops a start still pending.
    void stoppingCancelsThePendingStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("hidden") << "hide";
        QTest::newRow("paused") << "pause";
        QTest::newRow("previous bubble page") << "previous";
        QTest::newRow("next bubble page") << "next";
        QTest::newRow("comments of the page handed again") << "reload";
    }
    void stoppingCancelsThePendingStart()
    {
        QFETCH(QString, how);
        VEXOPictureImageView* view = makePage(pageImage(), 5);
        view->setTucao();
        QVERIFY(view->isTucaoStartPending());
        if (how == QLatin1String("hide"))
            view->hideTucaoView();
        else if (how == QLatin1String("pause"))
            view->playTucao(false);
        else if (how == QLatin1String("previous"))
            view->showLastPageTucao();
        else if (how == QLatin1String("next"))
            view->showNextPageTucao();
        else
            view->setTucaoViewLists(comments(5));
        QVERIFY(!view->isTucaoStartPending());
        QVERIFY(!view->isTucaoPlaying());
        QCOMPARE(view->currentTucaoShowIndex(), 0);
    }

    // A page that is no longer the current one does not play.
    void onlyTheCurrentPagePlays()
    {
        VEXOPictureImageView* view = makePage(pageImage(), 5);
        view->setTucao();
        view->setCurrentImagePageIndex(1);
        QTRY_VERIFY(!view->isTucaoStartPending());
        QVERIFY(!view->isTucaoPlaying());
        QVERIFY(onPage(view).isEmpty());
    }

    // 60 bubbles on 800 x 1200 pixels: pages of 21, 21 and 18.
    void bubblePages()
    {
        VEXOPictureImageView* view = makePage(pageImage(), 60);
        QCOMPARE(view->tucaoNumPerPage(), 21);
        view->showNextPageTucao();
        QTRY_COMPARE(onPage(view), range(0, 21));
        view->showNextPageTucao();
        QTRY_COMPARE(onPage(view), range(21, 42));
        view->showNextPageTucao();
        QTRY_COMPARE(onPage(view), range(42, 60));
        view->showNextPageTucao();
        QTRY_COMPARE(noticeOn(view), QStringLiteral("已经是吐槽最后一页了"));
        QCOMPARE(onPage(view), range(42, 60));
        view->showLastPageTucao();
        QTRY_COMPARE(onPage(view), range(21, 42));
        view->showLastPageTucao();
        QTRY_COMPARE(onPage(view), range(0, 21));
        view->showLastPageTucao();
        QTRY_COMPARE(noticeOn(view), QStringLiteral("已经是吐槽第一页了"));
        QCOMPARE(onPage(view), range(0, 21));
    }

    // Quick presses in one direction within 0.2 s count once.
    void quickBubblePagePressesCountOnce()
    {
        VEXOPictureImageView* view = makePage(pageImage(), 60);
        platform::setAnimationTimeScale(1);
        view->showNextPageTucao();
        view->showNextPageTucao();
        view->showNextPageTucao();
        QTRY_COMPARE(view->currentTucaoPageIndex(), std::optional<int>(0));
        QCOMPARE(onPage(view), range(0, 21));
    }

    // Without its image (the placeholder, or a failed page) a page shows
    // no bubble and never divides by its size; a small image pages one by one.
    void pagesWithoutUsableImage_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("shown");
        QTest::newRow("no image yet") << QImage() << 1 << 0;
        QTest::newRow("image of 100 x 100") << pageImage(QSize(100, 100)) << 1 << 1;
    }
    void pagesWithoutUsableImage()
    {
        QFETCH(QImage, image);
        QFETCH(int, perPage);
        QFETCH(int, shown);
        VEXOPictureImageView* view = makePage(image, 3);
        QCOMPARE(view->tucaoNumPerPage(), perPage);
        view->showNextPageTucao();
        QTRY_COMPARE(view->currentTucaoPageIndex(), std::optional<int>(0));
        QCOMPARE(onPage(view).size(), shown);
        view->setTucao();
        QTRY_COMPARE_WITH_TIMEOUT(view->currentTucaoShowIndex(), 3, 5000);
        QCOMPARE(onPage(view).size(), image.isNull() ? 0 : 3);
    }

    // Bubbles lie over the image in its pixels and zoom with it.
    void bubblesFollowTheImage()
    {
        VEXOPictureImageView* view = makePage(pageImage(QSize(1536, 4000)), 1);
        view->showNextPageTucao();
        QTRY_COMPARE(onPage(view).size(), 1);
        TucaoView* bubble = view->bubblesOnPage().first();
        // (10, 0, 60, 15) pixels at half size: (5, 0, 30, 7.5) points.
        QCOMPARE(bubble->geometry(), QRect(5, 0, 30, 8));
        view->setZoomScale(1.5);
        const QRectF zoomed(7.5, 0, 45, 11.25);
        QVERIFY2(std::abs(bubble->x() - zoomed.x()) <= 1 && std::abs(bubble->width() - zoomed.width()) <= 1
                && std::abs(bubble->height() - zoomed.height()) <= 1,
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(bubble->x()).arg(bubble->y()).arg(bubble->width()).arg(bubble->height())));
    }

    // Only a signed-in reader's own bubbles take the long press.
    void ownBubbles_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("own");
        QTest::newRow("own comment") << true << "7" << "7" << true;
        QTest::newRow("another reader's") << true << "7" << "8" << false;
        QTest::newRow("signed out, the old id kept") << false << "7" << "7" << false;
        QTest::newRow("no id on either side") << true << "" << "" << false;
    }
    void ownBubbles()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, userId);
        QFETCH(QString, author);
        QFETCH(bool, own);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(signedIn ? std::optional<QString>(QStringLiteral("k")) : std::nullopt);
        user.setUserId(userId);
        VEXOTucao record = comments(1).first();
        record.setUserId(author);
        TucaoView bubble(record);
        QCOMPARE(TucaoView::isOwnComment(record), own);
        QCOMPARE(bubble.takesLongPress(), own);
        QCOMPARE(bubble.testAttribute(Qt::WA_TransparentForMouseEvents), !own);
        int posted = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("PopUpTucaoEditView"),
            [&](const platform::Notification& n) {
                QCOMPARE(n.object, &bubble);
                ++posted;
            });
        bubble.longPressScreen();
        QCOMPARE(posted, own ? 1 : 0);
    }

    // A held press of 0.8 s on an own bubble asks for the editor.
    void longPressOnOwnBubble()
    {
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(QStringLiteral("k"));
        user.setUserId(QStringLiteral("7"));
        VEXOPictureImageView* view = makePage(pageImage(QSize(768, 2000)), 3);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        view->showNextPageTucao();
        QTRY_COMPARE(onPage(view).size(), 3);
        TucaoView* bubble = view->tucaoViewLists().at(1);
        QObject observer;
        QObject* asked = nullptr;
        platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("PopUpTucaoEditView"),
            [&](const platform::Notification& n) { asked = n.object; });
        QVERIFY(person::press(bubble, QPoint(5, 5)));
        QTRY_COMPARE_WITH_TIMEOUT(asked, bubble, 3000);
        person::release(bubble, QPoint(5, 5));
    }

    // The editor's hand-back: an edited comment takes its bubble's place, a
    // new one goes at the end, a deleted one leaves by its id only.
    void handBack()
    {
        VEXOPictureImageView* view = makePage(pageImage(), 3);
        VEXOTucao moved = view->tucaoList()->at(1);
        moved.setX(300);
        view->showNewOrEditedTucao(moved);
        QCOMPARE(view->tucaoViewLists().size(), 3);
        QCOMPARE(view->tucaoList()->at(1).x(), 300);
        QCOMPARE(view->tucaoViewLists().at(1)->tucao().x(), 300);
        QVERIFY(view->bubblesOnPage().contains(view->tucaoViewLists().at(1)));
        VEXOTucao fresh = comments(1).first();
        fresh.setTucaoId(QStringLiteral("77"));
        view->showNewOrEditedTucao(fresh);
        QCOMPARE(view->tucaoList()->size(), 4);
        QCOMPARE(view->tucaoList()->last().tucaoId(), QStringLiteral("77"));
        QVERIFY(!view->deleteTucao(QString()));
        QVERIFY(!view->deleteTucao(QStringLiteral("999")));
        QVERIFY(view->deleteTucao(QStringLiteral("1001")));
        QCOMPARE(view->tucaoList()->size(), 3);
        QCOMPARE(view->tucaoViewLists().size(), 3);
        // A bubble put back returns to its place.
        view->showNewOrEditedTucao(moved, 1);
        QCOMPARE(view->tucaoList()->at(1).tucaoId(), QStringLiteral("1001"));
        QCOMPARE(view->tucaoViewLists().at(1)->tucao().tucaoId(), QStringLiteral("1001"));
    }

    // What a double tap on the page does (the pager tells the double tap
    // from a single one): zoom to 1.64 and back, a short page centred.
    void toggleZoomAndCentring()
    {
        VEXOPictureImageView* view = makePage(pageImage(QSize(1200, 800)), 0);
        platform::setAnimationTimeScale(0);
        // 1200 x 800 on 768 points: 512 high, centred in 1024.
        QCOMPARE(view->imageFrame(), QRectF(0, 256, 768, 512));
        view->toggleZoomAt(QPointF(384, 512));
        QTRY_COMPARE(view->zoomScale(), VEXOPictureImageView::kMaximumZoom);
        view->toggleZoomAt(QPointF(384, 512));
        QTRY_COMPARE(view->zoomScale(), 1.0);
        QCOMPARE(view->imageFrame(), QRectF(0, 256, 768, 512));
    }

    // Two fingers moving apart zoom in, together zoom out, within 0.6 and
    // 1.64.
    void pinch_data()
    {
        QTest::addColumn<int>("endGap");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("apart, past the most") << 600 << VEXOPictureImageView::kMaximumZoom;
        QTest::newRow("apart a little") << 240 << 1.2;
        QTest::newRow("together, past the least") << 40 << VEXOPictureImageView::kMinimumZoom;
    }
    void pinch()
    {
        QFETCH(int, endGap);
        QFETCH(qreal, expected);
        VEXOPictureImageView* view = makePage(pageImage(QSize(768, 3000)), 0);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // One touch screen for the whole run, as a tablet has: a device
        // made per row would never be freed.
        static QPointingDevice* const screen = QTest::createTouchDevice();
        const QPoint centre(384, 500);
        auto points = [&](int gap) {
            return std::pair { centre - QPoint(gap / 2, 0), centre + QPoint(gap / 2, 0) };
        };
        auto [a0, b0] = points(200);
        QTest::touchEvent(view, screen).press(0, a0, view).press(1, b0, view);
        for (int step = 1; step <= 10; ++step) {
            auto [a, b] = points(200 + (endGap - 200) * step / 10);
            QTest::touchEvent(view, screen).move(0, a, view).move(1, b, view);
        }
        auto [a1, b1] = points(endGap);
        QTest::touchEvent(view, screen).release(0, a1, view).release(1, b1, view);
        QTRY_VERIFY2(std::abs(view->zoomScale() - expected) < 0.02, qPrintable(QString::number(view->zoomScale())));
    }
};

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
