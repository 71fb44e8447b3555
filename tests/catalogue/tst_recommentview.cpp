// The home screen against the stand-in site: its tabs and what they ask
// for, a slow tab reply overtaken by another tab, the tiles, the pull-down
// reload, failures, and the banner: its pages for 0, 3, 5 and 7 slides and
// without "slide_data", where a tap leads, and its automatic advance.

#include "CatalogueFixture.h"

#include "catalogue/VEXOBannerStrip.h"
#include "catalogue/VEXORecommendSvrollVIew.h"
#include "catalogue/VEXORecommentView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/RemoteImageView.h"
#include "platform/TableView.h"
#include "platform/ThreadHandOff.h"
#include "platform/TimeOutScale.h"
#include "platform/ViewStyle.h"
#include "support/Person.h"
#include "support/TestWaits.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using cataloguetest::Fixture;

namespace {

QStringList idsOf(const QList<VEXORecommentDTO>& list)
{
    QStringList ids;
    for (const VEXORecommentDTO& c : list)
        ids << c.comicId();
    return ids;
}

// Every paint of a widget while it is installed on the application, with
// the painted area in the coordinates of the widget's window.
class PaintRecorder : public QObject {
public:
    QList<std::pair<QPointer<QWidget>, QRect>> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (platform::deliveredEventType(event) == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            painted.append({ widget, QRect(widget->mapTo(widget->window(), area.topLeft()), area.size()) });
        }
        return false;
    }
};

} // namespace

class TestRecommentView : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    QPointer<VEXORecommentView> m_view;

    void makeView()
    {
        m_view = new VEXORecommentView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        m_view->setDelegate(m_fx->root.get());
        m_view->show();
        m_view->recommendToOrientation(3);
        waitIdle();
    }

    void waitIdle() { QTRY_VERIFY(!m_view->request().isRunning() && !m_view->isReloadingUp()); }

    void tapTab(int tag)
    {
        VEXORecommendButton* tab = m_view->tabLabel(tag);
        QVERIFY(tab);
        PERSON_TAP(tab);
    }

    void pressPicture(QWidget* picture)
    {
        QVERIFY(person::press(picture, picture->rect().center()));
    }

    // The rows (in the head bar) where a widget paints anything, drawn
    // alone without its background: a label's glyphs, a picture's opaque
    // part.
    static std::pair<int, int> paintedRows(QWidget* widget, int alphaAbove)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > alphaAbove) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return { widget->y() + top, widget->y() + bottom };
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->start());
    }

    void cleanup()
    {
        delete m_view;
        m_fx.reset();
    }

    void tabsAskForTheirLists_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("argname");
        QTest::addColumn<QString>("argval");
        QTest::addColumn<QString>("con");
        QTest::addRow("hot") << 2000 << "sort" << "7" << "";
        QTest::addRow("new") << 2001 << "sort" << "20" << "";
        QTest::addRow("serialising") << 2002 << "serial" << "0" << "2";
        QTest::addRow("finished") << 2003 << "serial" << "1" << "2";
    }

    void tabsAskForTheirLists()
    {
        QFETCH(int, tag);
        QFETCH(QString, argname);
        QFETCH(QString, argval);
        QFETCH(QString, con);
        makeView();
        QCOMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        if (tag != 2000)
            tapTab(tag);
        waitIdle();
        QCOMPARE(m_view->currentTab(), tag);
        const devsite::RequestRecord sent = m_fx->requests("ios/pad/list.php").last();
        QCOMPARE(sent.query.value("argname"), argname);
        QCOMPARE(sent.query.value("argval"), argval);
        QCOMPARE(sent.query.value("con"), con);
        QCOMPARE(sent.query.value("slide"), QStringLiteral("1"));
        // White on the bar, the chosen one in colour on its white highlight.
        for (int t = 2000; t <= 2003; ++t)
            QCOMPARE(m_view->tabLabel(t)->textColor() == QColor(Qt::white), t != tag);
        QCOMPARE(m_view->tabHighlight()->geometry(),
            VEXOCatalogueUtility::frame(50.1 + 114.1 * (tag - 2000), tag == 2000 ? 9.5 : 10.5, 68, 28));
        // The tab on show asks for nothing.
        const qsizetype sentSoFar = m_fx->requests("ios/pad/list.php").size();
        tapTab(tag);
        QTest::qWait(30);
        QCOMPARE(m_fx->requests("ios/pad/list.php").size(), sentSoFar);
        // Tiles three a row, spare ones empty.
        const int n = int(m_view->list().size());
        QVERIFY(n > 0 && n <= 30);
        QCOMPARE(m_view->tableView()->numberOfRowsInSection(0), (n + 2) / 3);
    }

    // A slow reply for one tab, overtaken by a tap on another: the list on
    // screen is the highlighted tab's.
    void slowTabReplyLosesToTheHighlightedTab()
    {
        makeView();
        m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Delay, 700, 1 });
        tapTab(2001);
        QTRY_VERIFY(m_view->request().isRunning());
        QTest::qWait(50);
        tapTab(2003);
        waitIdle();
        QTest::qWait(900);
        QCOMPARE(m_view->currentTab(), 2003);
        QStringList finished;
        for (const QString& id : m_fx->site->comicIds()) {
            if (m_fx->site->comic(id)->serial == 1)
                finished << id;
        }
        QStringList shown = idsOf(m_view->list());
        shown.sort();
        finished.sort();
        QCOMPARE(shown, finished.mid(0, 30));
    }

    void tilesOpenTheirComicsAndSpareTilesNothing()
    {
        makeView();
        tapTab(2003);
        waitIdle();
        const int n = int(m_view->list().size());
        const int lastRow = (n + 2) / 3 - 1;
        m_view->tableView()->scrollToRowAtIndexPath(platform::IndexPath(0, lastRow),
            platform::TableView::ScrollPosition::Bottom, false);
        platform::TableViewCell* row = m_view->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, lastRow));
        QVERIFY(row);
        QVERIFY(n % 3 != 0); // the finished tab ends in a short row
        for (int i = 0; i < 3; ++i) {
            auto* tile = qobject_cast<VEXORecommentCell*>(
                platform::viewWithTag(row->contentView(), VEXORecommentView::kFirstTileTag + i));
            QVERIFY(tile);
            const bool spare = lastRow * 3 + i >= n;
            QCOMPARE(tile->isVisible(), !spare);
            const qsizetype opened = m_fx->root->comicPage() ? m_fx->root->comicPage()->comicIds.size() : 0;
            if (spare)
                QVERIFY(!person::whyNotReachable(tile->coverButton()).isEmpty());
            else
                PERSON_TAP(tile->coverButton());
            const qsizetype now = m_fx->root->comicPage() ? m_fx->root->comicPage()->comicIds.size() : 0;
            QCOMPARE(now, spare ? opened : opened + 1);
            if (!spare)
                QCOMPARE(m_fx->root->comicPage()->comicIds.last(), m_view->list().at(lastRow * 3 + i).comicId());
        }
        QCOMPARE(m_fx->pagesMade, 1);
    }

    void pullDownReloadsTheCurrentTab()
    {
        makeView();
        tapTab(2002);
        waitIdle();
        m_fx->site->clearRequestLog();
        cataloguetest::drag(m_view->tableView(), 300);
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        waitIdle();
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("argval"), QStringLiteral("0"));
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("argname"), QStringLiteral("serial"));
        QTRY_COMPARE(m_view->tableView()->contentInset(), QMarginsF());
    }

    void failureShowsThePlaceholderUntilRowsArrive()
    {
        makeView();
        m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Reset, 0, 2 });
        cataloguetest::drag(m_view->tableView(), 300);
        QTRY_VERIFY(m_view->placeholder());
        waitIdle();
        QCOMPARE(m_view->placeholder()->contextLabel()->text(), QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
        QCOMPARE(m_view->placeholder()->atag(), 2000);
        QTRY_COMPARE(m_view->tableView()->contentInset(), QMarginsF());
        QVERIFY(!m_view->list().isEmpty()); // the earlier rows stay
        // A later reply of the tab takes it away.
        tapTab(2001);
        waitIdle();
        QTRY_VERIFY(!m_view->placeholder());

        // Offline: the placeholder says so; its retry asks for that tab.
        m_fx->online = false;
        tapTab(2002);
        QVERIFY(m_view->placeholder());
        QCOMPARE(m_view->placeholder()->contextLabel()->text(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        QCOMPARE(m_view->placeholder()->atag(), 2002);
        m_fx->online = true;
        m_fx->site->clearRequestLog();
        VEXONetWorkNoLinking::setNetworkProbe([] { return true; });
        m_view->placeholder()->networkLinkingBtnClick();
        VEXONetWorkNoLinking::setNetworkProbe({});
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        waitIdle();
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("argval"), QStringLiteral("0"));
        QTRY_VERIFY(!m_view->placeholder());
    }

    // The site went away and came back: the person's next retry (a tap on
    // the placeholder, another tab) loads, whatever the app last knew of
    // the network.
    void retryAfterTheSiteComesBack_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("placeholder tap") << false;
        QTest::newRow("another tab") << true;
    }
    void retryAfterTheSiteComesBack()
    {
        QFETCH(bool, byTab);
        VEXOCatalogueUtility::setNetworkProbe({}); // the app's own probe
        m_fx->site->stop();
        makeView();
        QTRY_VERIFY(m_view->placeholder());
        QCOMPARE(m_view->placeholder()->contextLabel()->text(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        // A tap while the site is down says so, and the placeholder stays.
        PERSON_TAP(m_view->placeholder());
        QTRY_VERIFY(platform::ProgressHUD::HUDForView(m_view->placeholder()));
        QVERIFY(m_view->placeholder());

        QVERIFY2(m_fx->site->startAgain(), qPrintable(m_fx->site->errorString()));
        if (byTab)
            tapTab(2001);
        else
            PERSON_TAP(m_view->placeholder());
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        QTRY_VERIFY(!m_view->placeholder());
        waitIdle();
        QVERIFY(!m_view->list().isEmpty());
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("argval"),
            byTab ? QStringLiteral("20") : QStringLiteral("7"));
    }

    void bannerPages_data()
    {
        QTest::addColumn<int>("slides");
        QTest::addColumn<bool>("slideData");
        QTest::addRow("none") << 0 << true;
        QTest::addRow("three") << 3 << true;
        QTest::addRow("five") << 5 << true;
        QTest::addRow("seven") << 7 << true;
        QTest::addRow("no slide_data") << -1 << false;
    }

    // Always five pages and five dots; slide i on page i; the advance
    // cycles through the five pages whatever the slides.
    void bannerPages()
    {
        QFETCH(int, slides);
        QFETCH(bool, slideData);
        m_fx->site->setSlides(slides, slideData);
        makeView();
        QVERIFY(m_view->banner());
        const int expected = slideData ? slides : 0;
        QCOMPARE(m_view->slides().size(), expected);
        const QList<QWidget*> pictures = m_view->slidePictures();
        QCOMPARE(pictures.size(), expected);
        const int w = m_view->banner()->width();
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(pictures.at(i)->geometry(), QRect(i * w, 0, w, 200));
        QCOMPARE(m_view->banner()->contentSize(), QSizeF(5 * w, 200));
        QCOMPARE(m_view->pageDots()->numberOfPages(), 5);
        QVERIFY(m_view->bannerTimer().isActive());
        QCOMPARE(m_view->bannerTimer().interval(), platform::scaledTimeOut(5000));
        QList<int> pages;
        for (int step = 0; step < 6; ++step) {
            m_view->timerTurnNext();
            pages << m_view->currentPage();
            QCOMPARE(m_view->pageDots()->currentPage(), m_view->currentPage());
            QTRY_COMPARE(m_view->banner()->contentOffset().x(), qreal(m_view->currentPage() * w));
        }
        QCOMPARE(pages, (QList<int> { 1, 2, 3, 4, 0, 1 }));
    }

    // While the banner slides, nothing beneath it is drawn again: no view
    // that holds the banner paints where the banner is, nor one that lies
    // under the home (the app's background picture does), and once the five
    // pictures have come, which cover every page, neither does the banner
    // under them. Drawing what lies under the pictures at every frame of
    // every slide kept the home busy at rest. (Pictures that arrive
    // meanwhile may draw elsewhere.)
    void slideRepaintsOnlyTheBanner()
    {
        makeView();
        // A picture under the whole home, beside it in the window, as the
        // app's background is.
        auto* backdrop = new QWidget(m_fx->root.get());
        backdrop->setObjectName(QStringLiteral("backdrop"));
        backdrop->setGeometry(m_view->geometry());
        platform::setBackgroundColor(backdrop, Qt::darkCyan);
        backdrop->show();
        backdrop->stackUnder(m_view);
        QTRY_COMPARE(m_view->slidePictures().size(), 5);
        for (QWidget* picture : m_view->slidePictures())
            QTRY_VERIFY(!static_cast<platform::RemoteImageView*>(picture)->isLoading());
        QVERIFY(QTest::qWaitForWindowExposed(m_fx->root.get()));
        QWidget* banner = m_view->banner();
        const QRect bannerOnWindow(banner->mapTo(banner->window(), QPoint()), banner->size());
        PaintRecorder recorder;
        platform::setAnimationTimeScale(1);
        for (int turn = 0; turn < 2; ++turn) {
            QTest::qWait(50); // what the set-up left to draw is drawn
            recorder.painted.clear();
            qApp->installEventFilter(&recorder);
            const qreal to = ((m_view->currentPage() + 1) % 5) * banner->width();
            m_view->timerTurnNext();
            QTRY_COMPARE(m_view->banner()->contentOffset().x(), to);
            QTest::qWait(50);
            qApp->removeEventFilter(&recorder);
            bool bannerDrawn = false;
            for (const auto& [widget, area] : std::as_const(recorder.painted)) {
                if (!widget || !area.intersects(bannerOnWindow))
                    continue;
                bannerDrawn = bannerDrawn || banner->isAncestorOf(widget);
                QVERIFY2(widget == banner || banner->isAncestorOf(widget),
                    qPrintable(QStringLiteral("%1 %2 under the banner was drawn again %3,%4 %5x%6")
                                   .arg(widget->metaObject()->className(), widget->objectName()).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
                QVERIFY2(widget != banner && widget != m_view->banner()->contentView(),
                    qPrintable(QStringLiteral("%1 under the pictures was drawn").arg(widget->metaObject()->className())));
            }
            QVERIFY(bannerDrawn);
        }
        platform::setAnimationTimeScale(0);
    }

    // A step of a turn is drawn as it is taken, not asked for and drawn on
    // a later pass of the event loop: at rest the home then wakes once a
    // step, not twice.
    void turnStepIsDrawnAsItIsTaken()
    {
        makeView();
        QTRY_COMPARE(m_view->slidePictures().size(), 5);
        QVERIFY(QTest::qWaitForWindowExposed(m_fx->root.get()));
        QTest::qWait(50); // what the set-up left to draw is drawn
        PaintRecorder recorder;
        m_view->bannerStrip()->installEventFilter(&recorder);
        platform::setAnimationTimeScale(1);
        const qreal from = m_view->banner()->contentOffset().x();
        m_view->timerTurnNext(); // takes the turn's first step at once
        QVERIFY(m_view->banner()->contentOffset().x() != from);
        QCOMPARE(recorder.painted.size(), 1);
        QCOMPARE(recorder.painted.first().first.data(), static_cast<QWidget*>(m_view->bannerStrip()));
        QTRY_VERIFY(!m_view->banner()->isAnimating());
        platform::setAnimationTimeScale(0);
        m_view->bannerStrip()->removeEventFilter(&recorder);
    }

    // Each page shows its slide's picture stretched over it, as the
    // picture's own view would, and the pages without a slide are white:
    // all drawn from the one strip the pictures were composed into as they
    // came, which the turns only copy from. A reload's pictures replace
    // the earlier ones on their pages.
    void pagesShowTheirSlides()
    {
        makeView();
        for (int slides : { 5, 3 }) {
            if (slides != 5) {
                m_fx->site->setSlides(slides);
                tapTab(2001);
                waitIdle();
            }
            QTRY_COMPARE(m_view->slidePictures().size(), slides);
            for (QWidget* picture : m_view->slidePictures())
                QTRY_VERIFY(!static_cast<platform::RemoteImageView*>(picture)->isLoading());
            QTest::qWait(50);
            VEXORecommendSvrollVIew* banner = m_view->banner();
            const int composed = m_view->bannerStrip()->composeCount();
            const int w = banner->width();
            for (int page = 0; page < 5; ++page) {
                banner->setContentOffset(QPointF(page * w, 0));
                const QImage shown = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QImage expected(shown.size(), QImage::Format_RGB32);
                expected.fill(Qt::white);
                if (page < slides) {
                    const QPixmap picture
                        = static_cast<platform::RemoteImageView*>(m_view->slidePictures().at(page))->image();
                    QVERIFY(!picture.isNull());
                    QPainter(&expected).drawImage(0, 0,
                        picture.toImage().scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                }
                // The banner's foot lies under its shade and dots.
                const QRect above(0, 0, shown.width(), 190);
                QVERIFY2(shown.copy(above) == expected.copy(above),
                    qPrintable(QStringLiteral("page %1 of %2 slides").arg(page).arg(slides)));
            }
            QCOMPARE(m_view->bannerStrip()->composeCount(), composed);
        }
    }

    // A turn of the banner is drawn in at most six steps (20 a second over
    // its 0.3 s): every step draws and hands the whole banner to the
    // screen, and the turns go on every five seconds while the home lies at
    // rest. It still moves through the pages between, as a slide.
    void turnTakesAtMostSixSteps()
    {
        makeView();
        QTRY_COMPARE(m_view->slidePictures().size(), 5);
        QVERIFY(QTest::qWaitForWindowExposed(m_fx->root.get()));
        QWidget* content = m_view->banner()->contentView();
        struct MoveCount : QObject {
            QList<int> xs;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Move)
                    xs << static_cast<QWidget*>(watched)->x();
                return false;
            }
        } moves;
        // Just after the banner's own turn, so that it does not turn again
        // while the two turns here are counted.
        QSignalSpy advanced(&m_view->bannerTimer(), &QTimer::timeout);
        QVERIFY(advanced.wait(testsupport::waitMs(6000)));
        const int w = m_view->banner()->width();
        QTRY_COMPARE(content->x(), -m_view->currentPage() * w);
        content->installEventFilter(&moves);
        platform::setAnimationTimeScale(1);
        for (int turn = 0; turn < 2; ++turn) {
            moves.xs.clear();
            const int from = content->x();
            const int to = -((m_view->currentPage() + 1) % 5) * w;
            m_view->timerTurnNext();
            QTRY_COMPARE(content->x(), to);
            QTest::qWait(100); // nothing more comes
            QVERIFY2(moves.xs.size() <= 6, qPrintable(QStringLiteral("%1 steps").arg(moves.xs.size())));
            QVERIFY(moves.xs.size() >= 2);
            QCOMPARE(moves.xs.last(), to);
            QVERIFY(moves.xs.first() > qMin(from, to) && moves.xs.first() < qMax(from, to));
        }
        QCOMPARE(advanced.size(), 1);
        platform::setAnimationTimeScale(0);
        content->removeEventFilter(&moves);
    }

    void slideTapsLeadWhereTheSlideSays()
    {
        makeView();
        const QList<VEXOSlideComicDTO> slides = m_view->slides();
        QCOMPARE(slides.size(), 5);
        for (int page = 0; page < slides.size(); ++page) {
            m_view->banner()->setContentOffset(QPointF(page * m_view->banner()->width(), 0));
            QCOMPARE(m_view->pageDots()->currentPage(), page);
            const qsizetype opened = m_fx->openedUrls.size();
            QWidget* picture = m_view->slidePictures().at(page);
            PERSON_TAP(picture);
            if (slides.at(page).slideType() == VEXOSlideComicDTO::ComicSlide) {
                QCOMPARE(m_fx->openedUrls.size(), opened);
                QVERIFY(m_fx->root->comicPage());
                QCOMPARE(m_fx->root->comicPage()->comicIds.last(), slides.at(page).comicId());
                QCOMPARE(m_fx->pagesMade, 1);
            } else {
                QCOMPARE(m_fx->openedUrls.size(), opened + 1);
                QCOMPARE(m_fx->openedUrls.last(), QUrl(slides.at(page).comicUrl()));
            }
        }
        // Offline: the alert, nothing opened.
        m_fx->online = false;
        const qsizetype opened = m_fx->openedUrls.size();
        PERSON_TAP(m_view->slidePictures().at(m_view->pageDots()->currentPage()));
        QVERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        QCOMPARE(m_fx->openedUrls.size(), opened);
    }

    // After a reply with other slides the pictures are those a tap opens.
    void picturesFollowEveryReply()
    {
        makeView();
        QCOMPARE(m_view->slidePictures().size(), 5);
        m_fx->site->setSlides(3);
        tapTab(2001);
        waitIdle();
        QCOMPARE(m_view->slides().size(), 3);
        QTRY_COMPARE(m_view->slidePictures().size(), 3);
        auto* picture = qobject_cast<platform::RemoteImageView*>(m_view->slidePictures().at(2));
        QVERIFY(picture);
        QCOMPARE(picture->imageUrl(), m_view->slides().at(2).comicCover());
    }

    // A finger held on a slide and lifted is no tap: neither a comic slide
    // nor a link slide opens anything.
    void holdingASlideOpensNothing()
    {
        makeView();
        const QList<VEXOSlideComicDTO> slides = m_view->slides();
        for (int page = 0; page < slides.size(); ++page) {
            m_view->banner()->setContentOffset(QPointF(page * m_view->banner()->width(), 0));
            const qsizetype opened = m_fx->openedUrls.size();
            PERSON_LONG_PRESS(m_view->slidePictures().at(page), m_view->slidePictures().at(page)->rect().center(), 1000);
            QCOMPARE(m_fx->openedUrls.size(), opened);
            QVERIFY(!m_fx->root->comicPage());
            QVERIFY(m_view->isAutoAdvance()); // lifting resumes the advance
        }
        QCOMPARE(m_fx->pagesMade, 0);
    }

    // The chosen tab's title lies inside the white of its highlight, at
    // the first tab and after another tab is chosen: no glyph row is lost
    // on the green bar.
    void chosenTabTitleLiesInItsHighlight()
    {
        makeView();
        for (int tag : { 2000, 2002 }) {
            if (tag != 2000)
                tapTab(tag);
            QTRY_COMPARE(m_view->tabHighlight()->x(), m_view->tabLabel(tag)->x());
            const auto [inkTop, inkBottom] = paintedRows(m_view->tabLabel(tag), 40);
            const auto [whiteTop, whiteBottom] = paintedRows(m_view->tabHighlight(), 200);
            QVERIFY2(inkTop > whiteTop && inkBottom < whiteBottom,
                qPrintable(QStringLiteral("tab %1: title rows %2..%3, highlight rows %4..%5")
                               .arg(tag).arg(inkTop).arg(inkBottom).arg(whiteTop).arg(whiteBottom)));
            // About as much white above the title as below it.
            QVERIFY(qAbs((inkTop - whiteTop) - (whiteBottom - inkBottom)) <= 4);
        }
    }

    void holdingAPictureStopsTheAdvance()
    {
        makeView();
        QWidget* picture = m_view->slidePictures().at(0);
        pressPicture(picture);
        QVERIFY(!m_view->isAutoAdvance());
        m_view->timerTurnNext();
        QCOMPARE(m_view->currentPage(), 0);
        person::release(picture, picture->rect().center());
        QVERIFY(m_view->isAutoAdvance());
        m_view->timerTurnNext();
        QCOMPARE(m_view->currentPage(), 1);

        // A hold that turns into a swipe resumes the advance too.
        picture = m_view->slidePictures().at(1);
        m_view->banner()->setContentOffset(QPointF(m_view->banner()->width(), 0));
        const QPoint start = picture->mapTo(m_view->banner(), picture->rect().center());
        const int made = m_fx->pagesMade;
        pressPicture(picture);
        QVERIFY(!m_view->isAutoAdvance());
        for (int i = 1; i <= 10; ++i) {
            QTest::qWait(8);
            person::moveTo(m_view->banner(), start - QPoint(30 * i, 0));
        }
        person::release(m_view->banner(), start - QPoint(300, 0));
        QVERIFY(m_view->isAutoAdvance());
        QTRY_COMPARE(m_view->currentPage(), 2);
        QCOMPARE(m_fx->pagesMade, made); // a swipe opens nothing
    }
};

QTEST_MAIN(TestRecommentView)
#include "tst_recommentview.moc"
