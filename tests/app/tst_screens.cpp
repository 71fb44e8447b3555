// The running app as the reader sees it, against the stand-in site: the
// welcome pager, the root screen with each dock entry, each panel and the
// turned screen. Every state is checked for texts that do not fit their
// place, views that stick out of the window and screens left blank. With
// INKFOX_SHOTS_DIR set, each state is also written there as a PNG.

#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "account/VEXOAdjustLuminanceViewController.h"
#include "account/VEXOAboutSoftViewController.h"
#include "account/VEXOFoxMenoyTopUpViewController.h"
#include "account/VEXONewPayViewController.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOForgetPasswordViewController.h"
#include "account/VEXOSignUpViewController.h"
#include "account/VEXOGetTicketLogView.h"
#include "account/VEXOThrowOrGetTicketViewController.h"
#include "account/VEXOThrowTicketLogView.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOUserViewController.h"
#include "app/VEXOAppDelegate.h"
#include "state/VEXOAppGlobalData.h"
#include "app/VEXODockView.h"
#include "app/VEXORootLayout.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXOCloudTagView.h"
#include "catalogue/VEXOComicListCell.h"
#include "catalogue/VEXOComicListView.h"
#include "catalogue/VEXOCommonCell.h"
#include "catalogue/VEXORecommendSvrollVIew.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchHistoryView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortCell.h"
#include "catalogue/VEXOSortView.h"
#include "comic/VEXOChapterCell.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOCommentaryReplyDetailView.h"
#include "comic/VEXOCommentaryCell.h"
#include "comic/VEXOCommentaryView.h"
#include "comic/VEXOYuePiaoOrGradeView.h"
#include "common/VEXOUserTopUser.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"
#include "platform/NavigationController.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOChapterManager.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/TucaoView.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOTuCaoInputView.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "service/VEXOAutoLoginService.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestWaits.h"
#include "support/AppWalk.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The web views of the account screens want GL contexts shared before the
// application object exists, as the app's main() says.
const bool kWebViewsReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// How many of a grid of sample points differ in colour: a blank or
// one-coloured area has very few.
int colourVariety(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 16) {
        for (int x = area.left(); x < area.right(); x += 16)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// The small pictures (icons) shown in `scope`: image views and picture
// labels of at most 64 x 64 points.
QList<QWidget*> iconsIn(QWidget* scope)
{
    QList<QWidget*> icons;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(scope->window()) || w->width() > 64 || w->height() > 64)
            continue;
        auto* image = qobject_cast<platform::ImageView*>(w);
        auto* label = qobject_cast<platform::Label*>(w);
        if ((image && !image->image().isNull()) || (label && !label->pixmap().isNull()))
            icons << w;
    }
    return icons;
}

// Each icon differs from what lies behind it: the window is looked at with
// and without it, and enough of its points must stand out in brightness.
QStringList iconsThatDoNotStandOut(QWidget* window, const QList<QWidget*>& icons)
{
    QStringList found;
    // Each icon is shown again after its look, so one picture with them all
    // serves every icon.
    const QImage with = window->grab().toImage();
    for (QWidget* icon : icons) {
        const QRect area = QRect(icon->mapTo(window, QPoint(0, 0)), icon->size()) & window->rect();
        if (area.isEmpty())
            continue;
        icon->hide();
        const QImage without = window->grab().toImage();
        icon->show();
        int standOut = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                standOut += qAbs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) >= 48 ? 1 : 0;
        }
        if (standOut < std::max(10, area.width() * area.height() / 12)) {
            found << QStringLiteral("%1 at %2,%3 (%4 of %5 points stand out)")
                         .arg(QString::fromLatin1(icon->metaObject()->className()))
                         .arg(area.x())
                         .arg(area.y())
                         .arg(standOut)
                         .arg(area.width() * area.height());
        }
    }
    return found;
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    QString m_shots;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    // Turns the device away from `portrait` while `overlay` lies over the
    // reader, looks (`name`) once it covers the turned screen, and turns
    // back.
    void lookTurned(QWidget* reader, QWidget* overlay, bool portrait, const QString& name)
    {
        turnTo(!portrait);
        QTRY_COMPARE(reader->size(), window()->size());
        QCOMPARE(overlay->geometry(), reader->rect());
        look(name);
        turnTo(portrait);
        QTRY_COMPARE(reader->size(), window()->size());
    }

    // Looks at the window as it is now; `name` names the PNG.
    void look(const QString& name)
    {
        QTest::qWait(30);
        const QImage shot = window()->grab().toImage();
        if (!m_shots.isEmpty())
            QVERIFY(shot.save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
        QCOMPARE(shot.size(), platform::DeviceScreen::mainScreen().size());
        const QStringList clipped = testsupport::textsThatDoNotFit(window());
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
        checkNotices(name);
        // Every shown child of the root lies inside the window, but for the
        // panels parked off screen.
        for (QWidget* child : root()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child == root()->dockView() || child == root()->rootView())
                continue;
            QVERIFY2(window()->rect().contains(child->geometry()),
                qPrintable(QStringLiteral("%1: %2 at %3,%4 %5x%6 sticks out")
                               .arg(name, QString::fromLatin1(child->metaObject()->className()))
                               .arg(child->x())
                               .arg(child->y())
                               .arg(child->width())
                               .arg(child->height())));
        }
    }

    QWidget* shownMainScreen() const
    {
        switch (root()->buttonCount() - 1) {
        case 100: return root()->recommentView();
        case 105: return root()->bookshelfView();
        case 106: return root()->downloadView();
        case 107: return root()->searchView();
        default: return root()->sortView();
        }
    }

    // A finger's tap on the target's centre, through the window.
    void click(QWidget* target, person::Where where = person::Where::current())
    {
        QVERIFY(target);
        (void)person::tap(target, where);
    }

    // A tap on a panel's mask where it shows, left of the panel.
    void tapMaskBeside(QWidget* maskButton, person::Where where = person::Where::current())
    {
        QVERIFY(maskButton);
        (void)person::tapAt(maskButton, QPoint(20, maskButton->height() / 2), where);
    }

    // A finger's quick stroke to the right over a comic page: it slides out.
    void swipeRight(QWidget* page, person::Where where = person::Where::current())
    {
        QVERIFY(page);
        const QPoint from(page->width() / 4, page->height() / 2);
        (void)person::drag(page, from, from + QPoint(300, 0), 8, 16, where);
    }

    // Each icon can be told from what lies behind it.
    void checkIconsStandOut(const QList<QWidget*>& icons, const QString& name)
    {
        QVERIFY2(!icons.isEmpty(), qPrintable(name + QStringLiteral(": no icon to look at")));
        const QStringList faint = iconsThatDoNotStandOut(window(), icons);
        QVERIFY2(faint.isEmpty(), qPrintable(name + QStringLiteral(": icons lost in their background: ")
                                                + faint.join(QStringLiteral("; "))));
    }

    // Every notice on show is whole and on top.
    void checkNotices(const QString& name)
    {
        const QStringList problems = testsupport::noticeProblems(window());
        QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // The main screen on show fills the content frame and is not blank.
    void checkMainScreen(QWidget* screen, const QString& name)
    {
        QVERIFY2(screen && screen->isVisible(), qPrintable(name));
        QCOMPARE(screen->geometry(), root()->viewFrame());
        const QImage shot = window()->grab().toImage();
        const QRect area(screen->mapTo(window(), QPoint(0, 0)), screen->size());
        QVERIFY2(colourVariety(shot, area) >= 3, qPrintable(name + QStringLiteral(" is blank")));
        // Its title (the search screen: its search bar) shows in its head bar.
        bool titled = false;
        for (QLabel* label : screen->findChildren<QLabel*>())
            titled = titled || (label->isVisibleTo(window()) && !label->text().isEmpty());
        for (QLineEdit* field : screen->findChildren<QLineEdit*>())
            titled = titled || (field->isVisibleTo(window()) && !field->placeholderText().isEmpty());
        QVERIFY2(titled, qPrintable(name + QStringLiteral(" shows no title")));
    }

#ifdef INKFOX_HAVE_DEVSITE
    // Comics of the stand-in site on the shelf (one updated, one unread, the
    // rest plain), two bookmarks and two recent reads.
    void fillLibrary()
    {
        testsupport::ShelfFill fill;
        fill.comics = 5;
        fill.marked = 2;
        const QString base = m_site->baseUrl().toString();
        fill.entry = [base](int i, const devsite::ComicRef& comic, VEXOBookShelf& e) {
            e.setCoverUrl(base + QStringLiteral("img/cover/") + comic.comicId + QStringLiteral(".jpg"));
            if (i == 4)
                e.setNameFirstletter(QStringLiteral("#"));
            e.setLatestReadChapterName(i % 2 ? comic.chapters.first().name : QString());
            e.setIsNotRead(i == 1);
        };
        testsupport::fillShelf(*m_site, fill);
    }
#endif

private slots:
    void initTestCase()
    {
        testsupport::prepareWalk(m_home, m_shots);
        if (QTest::currentTestFailed())
            return;
#ifdef INKFOX_HAVE_DEVSITE
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
#endif
        testsupport::startApp(m_delegate);
        if (QTest::currentTestFailed())
            return;
    }

    void cleanupTestCase()
    {
        m_delegate.reset();
    }

    // Runs first: the first start shows the welcome pager over everything.
    void welcomePagerAtTheFirstStart()
    {
        WelcomeViewController* pager = root()->welcomeView();
        QVERIFY(pager);
        QCOMPARE(pager->geometry(), window()->rect());
        look(QStringLiteral("01-welcome-page0"));
        const QImage shot = window()->grab().toImage();
        QVERIFY(colourVariety(shot, shot.rect()) >= 4);

        pager->welcomeScrollView()->setContentOffset(QPointF(4 * pager->width(), 0));
        look(QStringLiteral("02-welcome-last-page"));
        click(platform::viewWithTag(pager, WelcomeViewController::kFirstPageTag + 4));
        QVERIFY(!root()->welcomeView());
    }

    // A fresh install starts with purchases off; the stand-in site's
    // version answer switches them on, and the dock shows its boys' love
    // and search entries at once, in reach of a finger.
    void dockShowsEveryEntryAfterTheVersionAnswer()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_delegate->checkVersionService(), 10000);
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore(), 0);
        for (int tag = 100; tag <= 110; ++tag) {
            const QString why = person::whyNotReachable(root()->dockView()->button(tag));
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(tag).arg(why)));
        }
        QCOMPARE(root()->dockView()->button(107)->geometry(), VEXODockView::frameFor(107, 3, false));
    }

    void eachDockEntry_data()
    {
        QTest::addColumn<int>("tag");
        for (int tag = 100; tag <= 107; ++tag)
            QTest::addRow("%d", tag) << tag;
    }

    void eachDockEntry()
    {
        QFETCH(int, tag);
        click(root()->dockView()->button(tag));
        QTest::qWait(600); // the category list's delayed request
        QCOMPARE(root()->buttonCount(), tag + 1);
        checkMainScreen(shownMainScreen(), QString::number(tag));
        look(QStringLiteral("10-dock-%1").arg(tag));
    }

    // The two dock badges on each theme's dock, night and day: the count
    // reads on its red disc, and the disc sits in the tab's round end, clear
    // of the tab's icon (on the night theme the download count was lost in
    // its icon and the shelf's disc covered the shelf icon).
    void badgesShow_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("night") << 1;
        QTest::newRow("day") << 0;
    }
    void badgesShow()
    {
        QFETCH(int, theme);
        click(root()->dockView()->button(110));
        VEXOThemeSkin* strip = root()->themeSkin();
        QVERIFY(strip && strip->isVisible());
        click(strip->themeButton(theme));
        (void)person::tapAt(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag), QPoint(400, 100));
        QTRY_VERIFY(!strip->isVisible());

        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("DownloadCountChangeNotification"), nullptr, { { QStringLiteral("DownloadCount"), "120" } });
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        if (!shelf.getBookshelfWithComicId(QStringLiteral("101"))) {
            VEXOBookShelf entry;
            entry.setComicId(QStringLiteral("101"));
            entry.setComicName(QStringLiteral("有更新的漫画"));
            entry.setUpdateTime(QDateTime::currentDateTimeUtc());
            entry.setIsHasUpdate(true);
            shelf.addBookshelfList({ entry });
        }
        QVERIFY(root()->downloadLabel()->isVisible());
        QCOMPARE(root()->downloadLabel()->text(), QStringLiteral("N"));
        QTRY_VERIFY(root()->bookshelfLabel()->isVisible());
        QCOMPARE(root()->bookshelfLabel()->text(), QStringLiteral("1"));
        const QImage shot = window()->grab().toImage();
        for (platform::Label* badge : { root()->downloadLabel(), root()->bookshelfLabel() }) {
            // The count reads on its red disc.
            const QColor disc = shot.pixelColor(badge->mapTo(window(), QPoint(badge->width() / 2, 3)));
            QVERIFY2(disc.red() > 180 && disc.green() < 90, qPrintable(disc.name()));
            // No stroke of the tab's white icon lies under the disc.
            auto* tab = qobject_cast<platform::ImageButton*>(badge->parentWidget());
            QVERIFY(tab);
            const QImage picture = tab->currentBackgroundImage().toImage().scaled(tab->size()).convertToFormat(
                QImage::Format_ARGB32);
            int iconPixels = 0;
            const QRect seat = badge->geometry() & picture.rect();
            for (int y = seat.top(); y <= seat.bottom(); ++y) {
                for (int x = seat.left(); x <= seat.right(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    iconPixels += qAlpha(p) > 128 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 ? 1 : 0;
                }
            }
            QVERIFY2(iconPixels == 0, qPrintable(QStringLiteral("%1 pixels of the icon under the %2 badge")
                                                     .arg(iconPixels)
                                                     .arg(badge == root()->downloadLabel() ? "download" : "shelf")));
        }
        look(QStringLiteral("20-badges-%1").arg(theme == 1 ? "night" : "day"));
    }

    void panels_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("tag");
        for (bool portrait : { false, true }) {
            for (int tag : { 108, 109, 110 })
                QTest::addRow("%s %d", portrait ? "portrait" : "landscape", tag) << portrait << tag;
        }
    }

    void panels()
    {
        QFETCH(bool, portrait);
        QFETCH(int, tag);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier); // Ctrl+R turns the screen
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
            QCOMPARE(window()->size(), platform::DeviceScreen::mainScreen().size());
            checkMainScreen(shownMainScreen(), QStringLiteral("turned"));
            look(QStringLiteral("30-turned-%1").arg(portrait ? "portrait" : "landscape"));
        }
        const QString name = QStringLiteral("40-%1-%2").arg(portrait ? "portrait" : "landscape").arg(tag);
        click(root()->dockView()->button(tag));
        QWidget* mask = root()->mengbanView();
        QVERIFY(mask->isVisible());
        switch (tag) {
        case 108: {
            QPointer<VEXOSettingView> panel = root()->settingView();
            QVERIFY(panel && panel->isVisible());
            QVERIFY(panel->y() > 0);
            look(name);
            click(panel->backButton());
            QTRY_VERIFY(!panel);
            break;
        }
        case 109: {
            QPointer<VEXOUserRootView> panel = root()->userRootView();
            QVERIFY(panel && panel->isVisible());
            QVERIFY(panel->y() > 0);
            look(name);
            click(panel->closeButton());
            QTRY_VERIFY(!panel);
            break;
        }
        case 110: {
            VEXOThemeSkin* strip = root()->themeSkin();
            QVERIFY(strip && strip->isVisible());
            QCOMPARE(strip->geometry().bottom() + 1, window()->height() - 118);
            for (int i = 0; i < 4; ++i) {
                QVERIFY(strip->themeButton(i)->isVisible());
                QVERIFY(strip->rect().contains(strip->themeButton(i)->geometry()));
            }
            look(name);
            // A theme and a tap on the mask.
            click(strip->themeButton(portrait ? 1 : 3));
            (void)person::tapAt(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag), QPoint(400, 100));
            QTRY_VERIFY(!strip->isVisible());
            look(name + QStringLiteral("-chosen"));
            break;
        }
        }
        QVERIFY(!mask->isVisible());
    }

private:
    // Taps `target` (a comic of a catalogue list), checks that the comic page
    // came through the comic page maker onto the root view with that comic,
    // then slides it out with a right swipe: its opener takes it away.
    void tapComic(QWidget* target, const QString& comicId, const QString& name)
    {
        QVERIFY(!platform::viewWithTag(root(), 300000));
        click(target);
        QPointer<QWidget> page = platform::viewWithTag(root(), 300000);
        QVERIFY2(page, qPrintable(name + QStringLiteral(" opened no comic page")));
        auto* comicPage = qobject_cast<VEXOComicHomePageView*>(page.data());
        QVERIFY(comicPage);
        QCOMPARE(comicPage->comicId(), comicId);
        QVERIFY(page->isVisible());
        QTRY_VERIFY(!comicPage->chapterListDTOArray().isEmpty());
        lookAtComicPage(page, name);
        swipeRight(comicPage);
        QTRY_VERIFY(!page);
        QTRY_VERIFY(root()->dockView()->geometry().left() >= 0);
    }

private slots:
    // The catalogue: home with its banner, each category, a menu open, the
    // grid, and search with its cloud, results and history, in both
    // orientations; a comic tapped on each opens through the comic page
    // maker.
    void catalogueScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addRow("landscape") << false;
        QTest::addRow("portrait") << true;
    }

    void catalogueScreens()
    {
        QFETCH(bool, portrait);
        const QString o = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }

        click(root()->dockView()->button(100));
        VEXORecommentView* home = root()->recommentView();
        QTRY_VERIFY(home && !home->list().isEmpty() && home->banner());
        QTRY_VERIFY(!home->request().isRunning());
        QCOMPARE(home->slidePictures().size(), 5);
        checkMainScreen(home, QStringLiteral("home"));
        look(QStringLiteral("60-%1-home").arg(o));
        {
            platform::TableViewCell* row = home->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
            QVERIFY(row);
            auto* tile = static_cast<VEXORecommentCell*>(platform::viewWithTag(row->contentView(), 260));
            QVERIFY(tile && tile->record());
            tapComic(tile->coverButton(), tile->record()->comicId(), QStringLiteral("60-%1-home-comic").arg(o));
        }

        VEXOSortView* list = nullptr;
        for (int tag = 101; tag <= 104; ++tag) {
            click(root()->dockView()->button(tag));
            list = root()->sortView();
            QVERIFY(list);
            const int type = QList<int> { 1, 2, 4, 8 }.at(tag - 101);
            QTRY_VERIFY(list->comicType() == type && !list->request().isRunning() && !list->list().isEmpty());
            checkMainScreen(list, QString::number(tag));
            look(QStringLiteral("61-%1-category-%2").arg(o).arg(tag));
        }

        platform::ImageButton* themeButton = list->headButton(VEXOSortView::kThemeButtonTag);
        click(themeButton);
        QTRY_COMPARE(list->themeMenu()->geometry(), list->themeMenu()->openFrame());
        look(QStringLiteral("62-%1-theme-menu").arg(o));
        click(themeButton);
        QTRY_COMPARE(list->themeMenu()->height(), 0);

        click(list->layoutButton());
        QCOMPARE(list->sortTableType(), 0);
        checkMainScreen(list, QStringLiteral("grid"));
        look(QStringLiteral("63-%1-grid").arg(o));
        {
            platform::TableViewCell* row = list->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
            QVERIFY(row);
            auto* item = static_cast<VEXOCommonCell*>(
                platform::viewWithTag(row->contentView(), VEXOSortView::kFirstGridItemTag + 1));
            QVERIFY(item && item->record());
            tapComic(item->coverButton(), item->record()->comicId(), QStringLiteral("63-%1-grid-comic").arg(o));
        }
        click(list->layoutButton());
        QCOMPARE(list->sortTableType(), 1);
        {
            platform::TableViewCell* row = list->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 1));
            QVERIFY(qobject_cast<VEXOSortCell*>(row));
            tapComic(row->contentView(), list->list().at(1).comicId(), QStringLiteral("61-%1-category-comic").arg(o));
        }

        click(root()->dockView()->button(107));
        VEXOSearchView* search = root()->searchView();
        QTRY_VERIFY(search && search->cloudTagView() && search->cloudTagView()->tagButton(0));
        QTRY_VERIFY(!search->cloudTagService().isRunning());
        checkMainScreen(search, QStringLiteral("search"));
        look(QStringLiteral("64-%1-cloud").arg(o));

        QLineEdit* bar = search->searchBarView();
        click(bar);
        bar->selectAll();
        person::key(window(), Qt::Key_Backspace);
#ifdef INKFOX_HAVE_DEVSITE
        const QString keyword = m_site->comic(m_site->comicIds().first())->author;
#else
        const QString keyword = QStringLiteral("星海");
#endif
        bar->insert(keyword); // as an input method commits it
        person::key(window(), Qt::Key_Return);
        QTRY_VERIFY(search->comicListView() && search->comicListView()->isVisible());
        QTRY_VERIFY(!search->searchService().isRunning());
        look(QStringLiteral("65-%1-results").arg(o));
        {
            VEXOComicListView* results = search->comicListView();
            platform::TableViewCell* row = results->comicListTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
            QVERIFY(qobject_cast<VEXOComicListCell*>(row));
            tapComic(row->contentView(), search->getSearchListArray().value(0).comicId(),
                QStringLiteral("65-%1-results-comic").arg(o));
        }

        click(bar);
        person::key(window(), Qt::Key_End);
        person::key(window(), Qt::Key_Backspace);
        person::type(window(), QStringLiteral("x"));
        QVERIFY(search->searchHistoryView()->isVisible());
        QVERIFY(search->searchHistoryView()->clearButton()->isVisible());
        look(QStringLiteral("66-%1-history").arg(o));
        bar->selectAll();
        person::key(window(), Qt::Key_Backspace);
    }

    // A comic tapped on the home screen while the comic page still slides
    // out (at real speed) opens on a new page; the leaving one goes.
    void comicTappedWhileThePageSlidesOut()
    {
        turnTo(false);
        click(root()->dockView()->button(100));
        VEXORecommentView* home = root()->recommentView();
        QTRY_VERIFY(home && home->list().size() >= 4);
        auto tileOf = [&](int row) {
            platform::TableViewCell* cell = home->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, row));
            return cell ? static_cast<VEXORecommentCell*>(platform::viewWithTag(cell->contentView(), 260)) : nullptr;
        };
        VEXORecommentCell* first = tileOf(0);
        QVERIFY(first && first->record());
        click(first->coverButton());
        QPointer<VEXOComicHomePageView> leaving
            = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), VEXOViewTag::kComicPage));
        QVERIFY(leaving);
        QTRY_VERIFY_WITH_TIMEOUT(!leaving->chapterListDTOArray().isEmpty(), 10000);
        VEXORecommentCell* second = tileOf(1);
        QVERIFY(second && second->record() && second->record()->comicId() != first->record()->comicId());
        const QString secondId = second->record()->comicId();

        // Real speed, as slow as the build runs the rest: the swipe is
        // seen at its second step, and the steps after it must not outlast
        // the slide. A short stroke, lifted one step after that: on a loaded
        // machine the six further steps of a full one took longer than the
        // whole slide.
        platform::setAnimationTimeScale(testsupport::kWaitScale);
        const QPoint strokeFrom(leaving->width() / 4, leaving->height() / 2);
        (void)person::drag(leaving, strokeFrom, strokeFrom + QPoint(120, 0), 3, 16);
        QVERIFY(leaving); // still sliding
        click(second->coverButton());
        platform::setAnimationTimeScale(0);
        QTRY_VERIFY(!leaving);
        auto* opened = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), VEXOViewTag::kComicPage));
        QVERIFY(opened);
        QCOMPARE(opened->comicId(), secondId);
        QVERIFY(opened->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!opened->chapterListDTOArray().isEmpty(), 10000);
        // It slid in at real speed.
        QTRY_COMPARE(opened->geometry(), VEXOScreenMakers::comicHomePageFrame(platform::Orientation::LandscapeRight));
        QPointer<VEXOComicHomePageView> page = opened;
        swipeRight(page);
        QTRY_VERIFY(!page);
    }

    // ---- The comic page (tag 300000), opened as the catalogue opens it ----

private:
    // The comic page as it shows now: its own texts fit their places, it
    // lies inside the window and is not blank. (The dock and the content
    // panel that it pushes aside are cut by the window's edge on purpose.)
    void lookAtComicPage(QWidget* page, const QString& name)
    {
        QTest::qWait(30);
        const QImage shot = window()->grab().toImage();
        if (!m_shots.isEmpty())
            QVERIFY(shot.save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
        const QStringList clipped = testsupport::textsThatDoNotFit(page);
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
        checkNotices(name);
        QVERIFY2(window()->rect().contains(page->geometry()), qPrintable(name));
        QVERIFY2(colourVariety(shot, page->geometry()) >= 3, qPrintable(name + QStringLiteral(" is blank")));
    }

private slots:
    // The comic page as the lists open it, in both orientations: loaded,
    // with the description open and closed, its longest chapter list
    // scrolled to the end; a right swipe slides it out.
    void comicPage_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void comicPage()
    {
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        // A long chapter list: a comic grown to 200 chapters.
        const QString longest = m_site->comicIdsOfKind(0).first();
        const int most = m_site->extendComic(longest, 200);
        QCOMPARE(most, 200);
        const QString name = QStringLiteral("60-comic-%1").arg(portrait ? "portrait" : "landscape");
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(longest, root()));
        QVERIFY(page);
        QCOMPARE(platform::viewWithTag(root(), VEXOViewTag::kComicPage), page.data());
        QTRY_COMPARE_WITH_TIMEOUT(page->chapterListDTOArray().size(), most, 10000);
        QCOMPARE(page->geometry(), VEXOScreenMakers::comicHomePageFrame(orientation));
        lookAtComicPage(page, name);
        click(page->detailButton());
        lookAtComicPage(page, name + QStringLiteral("-description-open"));
        click(page->detailButton());
        lookAtComicPage(page, name + QStringLiteral("-description-closed"));
        platform::TableView* table = page->chapterView()->chapterViewTable();
        table->setContentOffset(QPointF(0, table->contentSize().height() - table->height()));
        lookAtComicPage(page, name + QStringLiteral("-chapters-end"));
        swipeRight(page);
        QTRY_VERIFY(!page);
        QVERIFY(!platform::viewWithTag(root(), VEXOViewTag::kComicPage));
    }

    // ---- The comments of a comic (tag 4000000 over the root view) ----

private:
    // A panel over the root view as it shows now: its texts fit, it lies
    // inside the window and is not blank.
    void lookAtPanel(QWidget* panel, const QString& name)
    {
        QTest::qWait(30);
        const QImage shot = window()->grab().toImage();
        if (!m_shots.isEmpty())
            QVERIFY(shot.save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
        const QStringList clipped = testsupport::textsThatDoNotFit(panel);
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
        checkNotices(name);
        QVERIFY2(window()->rect().contains(panel->geometry()), qPrintable(name));
        QVERIFY2(colourVariety(shot, panel->geometry()) >= 3, qPrintable(name + QStringLiteral(" is blank")));
    }

    void turnTo(bool portrait) { testsupport::turnTo(window(), portrait); }

private slots:
    // The comment list opened by the comic page's comment button, in both
    // orientations: its first page and scrolled to its end, the reply thread
    // of a comment; a tap on each mask slides its panel out.
    void commentList_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("portrait") << true;
        QTest::newRow("landscape") << false;
    }

    void commentList()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        const QString name = QStringLiteral("62-comments-%1").arg(portrait ? "portrait" : "landscape");
        QPointer<VEXOComicHomePageView> page = qobject_cast<VEXOComicHomePageView*>(
            VEXOScreenMakers::openComicHomePage(m_site->comicIds().first(), root()));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->chapterListDTOArray().isEmpty(), 10000);
        click(page->pinglunButton());
        QPointer<VEXOCommentaryView> list
            = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->commentList().size(), 10, 10000);
        QCOMPARE(list->geometry().right() + 1, portrait ? 768 : 1024);
        lookAtPanel(list, name);
        platform::TableView* table = list->tableView();
        table->setContentOffset(QPointF(0, table->contentSize().height() - table->height()));
        lookAtPanel(list, name + QStringLiteral("-end"));
        // The reply thread of the first comment with replies.
        int with = 0;
        while (with < list->commentList().size() && list->commentList().at(with).commentTotal_reply() == 0)
            ++with;
        QVERIFY(with < list->commentList().size());
        table->setContentOffset(QPointF(0, qMin(table->rectForRowAtIndexPath(platform::IndexPath(0, with)).top(),
            qMax<qreal>(0, table->contentSize().height() - table->height()))));
        platform::TableViewCell* cell = table->cellForRowAtIndexPath(platform::IndexPath(0, with));
        QVERIFY(cell);
        (void)person::tapAt(cell->contentView(), QPoint(300, 8));
        QPointer<VEXOCommentaryReplyDetailView> thread
            = qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(root(), 40000000));
        QVERIFY(thread);
        QTRY_VERIFY_WITH_TIMEOUT(!thread->showReplyList().isEmpty(), 10000);
        lookAtPanel(thread, name + QStringLiteral("-replies"));
        QPointer<QWidget> threadMask = platform::viewWithTag(root(), 50000008);
        QVERIFY(threadMask);
        tapMaskBeside(platform::viewWithTag(threadMask, 50000009));
        QTRY_VERIFY(!thread);
        QTRY_VERIFY(!threadMask);
        QPointer<QWidget> mask = platform::viewWithTag(root(), 5000008);
        QVERIFY(mask);
        tapMaskBeside(platform::viewWithTag(mask, 5000009));
        QTRY_VERIFY(!list);
        QTRY_VERIFY(!mask);
        swipeRight(page);
        QTRY_VERIFY(!page);
    }

    // ---- The compose, share, rating and ticket panels (600 by 300 over the
    // root mask) ----

private:
    // The panel with the tag rises over the shown root mask; its close
    // button takes it and the mask away.
    void lookAtRisenPanel(int tag, const QString& name, bool closeByBack = true)
    {
        QPointer<QWidget> panel = platform::viewWithTag(root(), tag);
        QVERIFY2(panel, qPrintable(name));
        QWidget* mask = root()->mengbanView();
        QVERIFY2(mask->isVisible(), qPrintable(name));
        const bool portrait = platform::isPortrait(platform::DeviceScreen::mainScreen().orientation());
        QCOMPARE(panel->geometry().topLeft().x(), portrait ? 84 : 212);
        lookAtPanel(panel, name);
        if (!closeByBack)
            return;
        auto* bar = panel->findChild<VEXOUserTopUser*>();
        QVERIFY(bar);
        click(bar->backButton());
        QTRY_VERIFY(!panel);
        QTRY_VERIFY(!mask->isVisible());
    }

private slots:
    void composeAndRatingPanels_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("portrait") << true;
        QTest::newRow("landscape") << false;
    }

    void composeAndRatingPanels()
    {
        QFETCH(bool, portrait);
        turnTo(portrait);
        const QString name = QStringLiteral("63-panels-%1").arg(portrait ? "portrait" : "landscape");
        // The start-up sign-in answers first: it would sign the member out.
        if (VEXOAutoLoginService* autoLogin = m_delegate->autoLoginService())
            QTRY_VERIFY_WITH_TIMEOUT(!autoLogin->isRunning(), 10000);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(m_site->loginKey(QStringLiteral("member")));
        user.setUserId(m_site->account(QStringLiteral("member")).userId);
        // The share button shows while purchases are on.
        VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        const int fromAppStore = status.fromAppStore();
        status.setFromAppStore(0);
        QPointer<VEXOComicHomePageView> page = qobject_cast<VEXOComicHomePageView*>(
            VEXOScreenMakers::openComicHomePage(m_site->comicIds().first(), root()));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->comicDTO().has_value(), 10000);
        status.setFromAppStore(fromAppStore);

        // The shelf button's two notices, added (with its tick) and taken
        // off, in the order the comic's place on the shelf gives.
        QStringList shelfNotices;
        for (int i = 0; i < 2; ++i) {
            click(page->addBookShelfButton());
            QVERIFY(platform::ProgressHUD::HUDForView(page));
            shelfNotices << platform::ProgressHUD::HUDForView(page)->labelText();
            lookAtComicPage(page, name + QStringLiteral("-shelf-%1").arg(i));
            QTRY_VERIFY(!platform::ProgressHUD::HUDForView(page));
        }
        shelfNotices.sort();
        QCOMPARE(shelfNotices, (QStringList { QStringLiteral("成功添加书架"), QStringLiteral("正在取消中....") }));

        click(page->shareButton());
        lookAtRisenPanel(999999, name + QStringLiteral("-share"));

        click(page->gradeButton());
        auto* grade = qobject_cast<VEXOYuePiaoOrGradeView*>(platform::viewWithTag(root(), 1000014));
        QVERIFY(grade);
        QTRY_VERIFY_WITH_TIMEOUT(!grade->scoreLabel()->text().isEmpty(), 10000);
        click(grade->starRating()->starButton(3));
        lookAtRisenPanel(1000014, name + QStringLiteral("-rating"));

        click(page->yuepiaoButton());
        auto* tickets = qobject_cast<VEXOYuePiaoOrGradeView*>(platform::viewWithTag(root(), 1000014));
        QVERIFY(tickets);
        QTRY_VERIFY_WITH_TIMEOUT(!tickets->balanceLabel()->text().isEmpty(), 10000);
        lookAtRisenPanel(1000014, name + QStringLiteral("-tickets"));

        // The comment list's compose panels: a comment, a reply to a row,
        // a reply from the thread.
        click(page->pinglunButton());
        QPointer<VEXOCommentaryView> list = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->writeButton()->isEnabled(), 10000);
        click(list->writeButton());
        lookAtRisenPanel(1000008, name + QStringLiteral("-comment"));
        platform::TableView* table = list->tableView();
        table->setContentOffset(QPointF(0, 0));
        auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(cell);
        click(cell->replyButton());
        lookAtRisenPanel(1000008, name + QStringLiteral("-reply"));
        int with = 0;
        while (with < list->commentList().size() && list->commentList().at(with).commentTotal_reply() == 0)
            ++with;
        QVERIFY(with < list->commentList().size());
        table->setContentOffset(QPointF(0, qMin(table->rectForRowAtIndexPath(platform::IndexPath(0, with)).top(),
            qMax<qreal>(0, table->contentSize().height() - table->height()))));
        platform::TableViewCell* row = table->cellForRowAtIndexPath(platform::IndexPath(0, with));
        QVERIFY(row);
        (void)person::tapAt(row->contentView(), QPoint(300, 8));
        QPointer<VEXOCommentaryReplyDetailView> thread
            = qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(root(), 40000000));
        QVERIFY(thread);
        QTRY_VERIFY_WITH_TIMEOUT(!thread->showReplyList().isEmpty(), 10000);
        click(thread->replyButton());
        lookAtRisenPanel(955564, name + QStringLiteral("-thread-reply"));
        tapMaskBeside(platform::viewWithTag(root(), 50000009)); // the thread's mask
        QTRY_VERIFY(!thread);
        tapMaskBeside(platform::viewWithTag(root(), 5000009)); // the list's mask
        QTRY_VERIFY(!list);

        swipeRight(page);
        QTRY_VERIFY(!page);
        user.setKey(std::nullopt);
        user.setUserId(QString());
    }

    // The comic page as the download panel's "view comic" button opens it,
    // over the panel's mask: the stored chapters show their download
    // states; a right swipe takes the page and the mask away and leaves the
    // panel.
    void comicPageFromTheDownloadPanel_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void comicPageFromTheDownloadPanel()
    {
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        fillDownloads();
        click(root()->dockView()->button(106));
        VEXODownloadView* screen = root()->downloadView();
        QVERIFY(screen);
        click(screen->tabLabel(VEXODownloadView::kFinishedTabTag));
        tapFirstDownloadRow(screen);
        QPointer<VEXODownloadDetailView> panel
            = qobject_cast<VEXODownloadDetailView*>(platform::viewWithTag(root(), VEXOViewTag::kDownloadDetail));
        QVERIFY(panel && panel->isVisible());

        click(panel->viewComicBtn());
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), VEXOViewTag::kComicPage));
        QVERIFY(page);
        QCOMPARE(page->comicId(), panel->comicId());
        QVERIFY(platform::viewWithTag(root(), VEXOViewTag::kDownloadDetailMask));
        QTRY_VERIFY_WITH_TIMEOUT(!page->chapterListDTOArray().isEmpty(), 10000);
        QCOMPARE(page->chapterListDTOArray().first().downloadStatus(), int(VEXODownloadChapterStatusFinished));
        lookAtComicPage(page, QStringLiteral("61-comic-from-downloads-%1").arg(portrait ? "portrait" : "landscape"));
        // A chapter not stored yet, queued from its row: its notice shows
        // whole, on top.
        const QString name = QStringLiteral("61-comic-from-downloads-%1").arg(portrait ? "portrait" : "landscape");
        // (The first run queues the comic's first chapter not stored yet; a
        // comic of four chapters has none left for the second.)
        VEXOChapterCell* notStored = nullptr;
        for (platform::TableViewCell* row : page->chapterView()->chapterViewTable()->visibleCells()) {
            auto* cell = qobject_cast<VEXOChapterCell*>(row);
            if (!notStored && cell && cell->downButton()->isVisible() && cell->downloadChapterDTO().downloadStatus() == 0)
                notStored = cell;
        }
        QVERIFY(notStored || portrait);
        if (notStored) {
            click(notStored->downButton());
            QVERIFY(platform::ProgressHUD::HUDForView(page));
            QCOMPARE(platform::ProgressHUD::HUDForView(page)->labelText(), QStringLiteral("已添加到下载队列，去下载页面看看吧~"));
            lookAtComicPage(page, name + QStringLiteral("-queued"));
        }

        swipeRight(page);
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!platform::viewWithTag(root(), VEXOViewTag::kDownloadDetailMask));
        QVERIFY(panel && panel->isVisible());
        click(root()->dockView()->button(106));
        QTRY_VERIFY(!panel);
    }

    // ---- The download screen (dock 106) and its detail panel ----

private:

    // A comic of the stand-in site with one finished chapter and two
    // unfinished ones (one half stored) in the app's store.
    void fillDownloads()
    {
#ifdef INKFOX_HAVE_DEVSITE
        testsupport::fillDownloads(*m_site);
#endif
    }

    // Taps the first comic row of the download screen's tab on show.
    void tapFirstDownloadRow(VEXODownloadView* screen)
    {
        for (platform::TableViewCell* cell : screen->downloadTableView()->visibleCells()) {
            if (qobject_cast<VEXOComicDownloadCell*>(cell)) {
                (void)person::tapAt(cell->contentView(), QPoint(300, 20));
                return;
            }
        }
        QFAIL("no comic row");
    }

private slots:
    void downloadScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void downloadScreens()
    {
        QFETCH(bool, portrait);
        fillDownloads();
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        const QString o = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        click(root()->dockView()->button(106));
        VEXODownloadView* screen = root()->downloadView();
        QVERIFY(screen);
        click(screen->tabLabel(VEXODownloadView::kFinishedTabTag));
        QVERIFY(!screen->finishedRows().isEmpty());
        checkMainScreen(screen, QStringLiteral("downloads"));
        look(QStringLiteral("50-downloads-finished-%1").arg(o));
        click(screen->tabLabel(VEXODownloadView::kDownloadingTabTag));
        QVERIFY(!screen->downloadingRows().isEmpty());
        look(QStringLiteral("51-downloads-unfinished-%1").arg(o));
        click(screen->editButton());
        QVERIFY(screen->isEdit());
        look(QStringLiteral("52-downloads-edit-%1").arg(o));
        click(screen->editButton());

        // The panel in its unfinished mode, then in its finished one; a tap
        // on the dock entry closes it. The dock slides
        // partly out of the window for the panel: its badges are cleared
        // first so that they are not taken for cut texts.
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("DownloadCountChangeNotification"), nullptr, { { QStringLiteral("DownloadCount"), "0" } });
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        const QList<VEXOBookShelf> entries = shelf.getAllBookshelf();
        for (const VEXOBookShelf& entry : entries) {
            if (entry.isHasUpdate())
                shelf.deleteBookshelf(entry);
        }
        QTRY_VERIFY(!root()->downloadLabel()->isVisible() && !root()->bookshelfLabel()->isVisible());
        for (bool finished : { false, true }) {
            if (finished)
                click(screen->tabLabel(VEXODownloadView::kFinishedTabTag));
            tapFirstDownloadRow(screen);
            QPointer<QWidget> panel = platform::viewWithTag(root(), 300001);
            QVERIFY(panel && panel->isVisible());
            QCOMPARE(panel->property("isFinshDownloadMode").toBool(), finished);
            look(QStringLiteral("53-download-detail-%1-%2").arg(finished ? "finished" : "unfinished", o));
            // The panel covers the tabs; the dock entry is in reach.
            click(root()->dockView()->button(106));
            QTRY_VERIFY(!panel);
        }
    }

    // The bookshelf screen (dock 105): each tab, out of and in edit mode, in
    // both of its orders, in both orientations, with comics on the shelf,
    // bookmarks and recent reads from the stand-in site's content.
    void bookshelfScreen_data()
    {
        QTest::addColumn<bool>("portrait");
        for (bool portrait : { true, false })
            QTest::addRow("%s", portrait ? "portrait" : "landscape") << portrait;
    }
    void bookshelfScreen()
    {
        QFETCH(bool, portrait);
#ifdef INKFOX_HAVE_DEVSITE
        if (VEXOAppGlobalData::shareAppGlobalData().bookShelfManager().getAllBookshelf().size() < 3)
            fillLibrary();
#endif
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        // Run on its own, the first start's welcome pager still lies over
        // everything: it is closed as a reader closes it.
        if (WelcomeViewController* pager = root()->welcomeView()) {
            pager->welcomeScrollView()->setContentOffset(QPointF(4 * pager->width(), 0));
            click(platform::viewWithTag(pager, WelcomeViewController::kFirstPageTag + 4));
        }
        QVERIFY(!root()->welcomeView());
        click(root()->dockView()->button(105));
        VEXOBookshelfView* screen = root()->bookshelfView();
        checkMainScreen(screen, QStringLiteral("bookshelf"));
        const QString side = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        for (int tab : { VEXOBookshelfView::kShelfTab, VEXOBookshelfView::kRecentTab, VEXOBookshelfView::kBookmarkTab }) {
            click(screen->tabLabel(tab));
            for (bool editing : { false, true }) {
                QCOMPARE(screen->editButton()->title(), editing ? QStringLiteral("取消") : QStringLiteral("编辑"));
                for (int order = 0; order < 2; ++order) {
                    checkMainScreen(screen, QStringLiteral("bookshelf %1").arg(tab));
                    look(QStringLiteral("70-%1-shelf-%2-%3-%4").arg(side).arg(tab).arg(editing ? "edit" : "view").arg(order));
                    click(screen->sortButton());
                }
                click(screen->editButton());
            }
        }

        // A shelf row opens its comic's page over the shelf; the page's
        // slide-out takes it away and leaves the shelf shown.
        click(screen->tabLabel(VEXOBookshelfView::kShelfTab));
        VEXOBoolshelf* list = screen->bookShelfView();
        QVERIFY(list);
        const QList<VEXOBookShelfDTO> rows = list->updateTimeBookshelfList();
        QVERIFY(!rows.isEmpty());
        platform::TableViewCell* cell = list->bookshelfTableView()->cellForRowAtIndexPath({ 0, 0 });
        QVERIFY(cell);
        const QRect dock = root()->dockView()->geometry();
        (void)person::tapAt(cell->contentView(), QPoint(20, 20));
        QTRY_VERIFY(root()->dockView()->geometry() != dock); // slid aside for the page
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), VEXOViewTag::kComicPage));
        QVERIFY(page);
        QCOMPARE(page->comicId(), rows.first().comicId());
        QCOMPARE(page->geometry(), VEXOScreenMakers::comicHomePageFrame(orientation));
        QTRY_VERIFY_WITH_TIMEOUT(!page->chapterListDTOArray().isEmpty(), 10000);
        lookAtComicPage(page, QStringLiteral("71-%1-shelf-comic").arg(side));
        swipeRight(page);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(root()->dockView()->geometry(), dock);
        QVERIFY(screen->isVisible() && list->isVisible());
        checkMainScreen(screen, QStringLiteral("bookshelf after the comic page"));
    }

    // ---- The account screens inside the user panel ----

    void accountScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    // The login screen, registration in both modes, password recovery and
    // the user centre, reached from the dock's user button.
    void accountScreens()
    {
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        const QString side = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        VEXOAppGlobalData::shareAppGlobalData().user().logonOut();
        VEXOAppGlobalData::shareAppGlobalData().saveUser();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));

        click(root()->dockView()->button(109));
        QPointer<VEXOUserRootView> panel = root()->userRootView();
        QVERIFY(panel);
        QCOMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        auto* login = qobject_cast<VEXOUserViewController*>(panel->nav()->topViewController());
        QVERIFY(login->qqButton() && login->qqButton()->isVisible());
        look(QStringLiteral("60-%1-login").arg(side));

        click(login->topUser()->cancelButton());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Registration);
        auto* signUp = qobject_cast<VEXOSignUpViewController*>(panel->nav()->topViewController());
        look(QStringLiteral("61-%1-registration-account").arg(side));
        signUp->userNameTextField()->setText(QStringLiteral("13912345678"));
        signUp->textFieldShouldEndEditing();
        QVERIFY(signUp->getVerifyCodeButton()->isVisible());
        look(QStringLiteral("62-%1-registration-phone").arg(side));
        click(signUp->backButton());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);

        click(login->forgetPasswordButton());
        auto* recovery = root()->findChild<VEXOForgetPasswordViewController*>();
        QVERIFY(recovery && recovery->isVisible());
        QCOMPARE(recovery->geometry(), root()->rect());
        // The page from the stand-in site, once it has come.
        QTRY_VERIFY_WITH_TIMEOUT(!recovery->webView()->isLoading() && !recovery->webView()->title().isEmpty(), 20000);
        look(QStringLiteral("63-%1-recovery").arg(side));
        // A turn while the page is on show turns it whole, and "返回" finds
        // the app in the turned orientation.
        turnTo(!portrait);
        QCOMPARE(window()->size(), platform::DeviceScreen::sizeFor(portrait ? 3 : 1));
        QTRY_COMPARE(recovery->geometry(), window()->rect());
        QCOMPARE(recovery->topUser()->geometry(), QRect(0, 20, window()->width(), 50));
        QCOMPARE(recovery->webView()->geometry(), QRect(0, 70, window()->width(), window()->height() - 70));
        look(QStringLiteral("63-%1-recovery-turned").arg(side));
        QPointer<VEXOForgetPasswordViewController> gone = recovery;
        click(recovery->topUser()->backButton());
        QTRY_VERIFY(!gone);
        QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), portrait ? 3 : 1);
        QTRY_COMPARE(root()->rootView()->geometry(), VEXORootLayout::contentPanel(portrait ? 3 : 1, false).toRect());
        QCOMPARE(root()->dockView()->geometry(), VEXORootLayout::dock(portrait ? 3 : 1, false).toRect());
        look(QStringLiteral("63-%1-recovery-back-turned").arg(side));
        turnTo(portrait);

        login->nameField()->setText(QStringLiteral("member"));
        login->passwordField()->setText(QStringLiteral("member123"));
        click(login->loginButton());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QTRY_VERIFY(platform::viewWithTag(panel, VEXOUserDetailViewController::kBadgeTag)->isVisible());
        look(QStringLiteral("64-%1-user-centre").arg(side));
        click(panel->closeButton());
        QTRY_VERIFY(!panel);
        VEXOAppGlobalData::shareAppGlobalData().user().logonOut();
        VEXOAppGlobalData::shareAppGlobalData().saveUser();
    }

    // ---- The purchase screens and the older coin top-up (user panel) ----

    void paymentScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    // The VIP and coin purchase screens as the root screen's entries 111 and
    // 112 open them for a signed-in reader, with an option chosen, and the
    // older top-up that the panel shows first for a stored top-up type 0.
    void paymentScreens()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, portrait);
        turnTo(portrait);
        const QString side = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        // The start-up's automatic sign-in has answered before a reader signs in.
        QTRY_VERIFY(!m_delegate->autoLoginService() || !m_delegate->autoLoginService()->isRunning());
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.appStatus().setFromAppStore(0);
        const devsite::DemoAccount account = m_site->account(QStringLiteral("reader"));
        VEXOUser& user = global.user();
        user.setKey(m_site->loginKey(QStringLiteral("reader")));
        user.setUserId(account.userId);
        user.setUserName(account.username);
        user.setNickName(account.nickname);
        user.setVipUser(m_site->memberMark(account.userId));
        user.setUserCoin(m_site->coins(account.userId));
        QVERIFY(global.saveUser());

        for (int tag : { 111, 112 }) {
            root()->btnSwitchView(tag);
            QPointer<VEXOUserRootView> panel = root()->userRootView();
            QVERIFY(panel);
            auto* pay = qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
            QVERIFY(pay);
            if (tag == 111)
                QTRY_VERIFY(!pay->rules().isEmpty());
            const auto busyShown = [this] {
                QWidget* hud = platform::viewWithTag(window(), VEXOAppDelegate::kBusyIndicatorTag);
                return hud && hud->isVisible();
            };
            QTRY_VERIFY(!busyShown());
            click(pay->optionButton(3));
            QVERIFY(!pay->labelPrice()->text().isEmpty());
            look(QStringLiteral("66-%1-purchase-%2").arg(side, tag == 111 ? QStringLiteral("vip") : QStringLiteral("coins")));
            click(panel->closeButton());
            QTRY_VERIFY(!panel);
        }

        user.setUserViewJumpIsTopupType(0);
        QVERIFY(global.saveUser());
        root()->btnSwitchView(109);
        QPointer<VEXOUserRootView> panel = root()->userRootView();
        QVERIFY(panel);
        QCOMPARE(panel->topScreen(), VEXOUserRootView::Screen::CoinTopUp);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        topUp->jineTextField()->setText(QStringLiteral("518"));
        topUp->textFieldShouldEndEditing();
        look(QStringLiteral("67-%1-coin-top-up").arg(side));
        click(panel->closeButton());
        QTRY_VERIFY(!panel);
        user.setUserViewJumpIsTopupType(2);
        user.logonOut();
        global.saveUser();
#endif
    }

private slots:
    // The reading screen, opened as the comic page opens it, in both
    // orientations: its menus, the help overlay, the brightness panel and a
    // page that failed.
    void readerScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void readerScreens()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        // An online chapter: the download screen's walk stores downloads
        // without their files.
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        QString comicId, chapterId;
        for (const QString& id : m_site->comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_site->comic(id);
            for (const devsite::ChapterRef& chapter : comic.chapters) {
                if (!db.getDownloadChapterWithChapterId(chapter.chapterId)) {
                    comicId = id;
                    chapterId = chapter.chapterId;
                    break;
                }
            }
            if (!chapterId.isEmpty())
                break;
        }
        QVERIFY(!chapterId.isEmpty());
        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(comicId, chapterId, QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        QCOMPARE(reader->geometry(), window()->rect());
        QTRY_VERIFY(reader->readComicManager() && reader->comicViewManager()->pageView(0)
            && reader->comicViewManager()->pageView(0)->hasImage());
        // Its turn to the reading orientation hides the bars: shown after it.
        QTRY_VERIFY(!reader->isOrientationPending());
        const QString name = QStringLiteral("80-reader-%1").arg(portrait ? "portrait" : "landscape");
        reader->showMenuView(false);
        look(name + QStringLiteral("-menu"));
        const QImage shot = window()->grab().toImage();
        QVERIFY2(colourVariety(shot, shot.rect()) >= 4, qPrintable(name + QStringLiteral(" is blank")));

        click(reader->menuView()->helpButton());
        QPointer<VEXOHelpView> help = qobject_cast<VEXOHelpView*>(platform::viewWithTag(reader, VEXOHelpView::kTag));
        QVERIFY(help && help->isVisible());
        look(name + QStringLiteral("-help"));
        lookTurned(reader, help, portrait, name + QStringLiteral("-help-turned"));
        click(help->displayMenuButton());
        QTRY_VERIFY(!help);

        reader->showMenuView(false);
        click(reader->menuView()->luminanceButton());
        QPointer<QWidget> mask = platform::viewWithTag(reader, VEXOAdjustLuminanceView::kMaskButtonTag);
        QVERIFY(mask && mask->isVisible());
        look(name + QStringLiteral("-brightness"));
        VEXOAdjustLuminanceView* panel = reader->findChild<VEXOAdjustLuminanceView*>();
        QVERIFY(panel);
        checkIconsStandOut(iconsIn(panel->panel()), name + QStringLiteral("-brightness"));
        lookTurned(reader, mask, portrait, name + QStringLiteral("-brightness-turned"));
        (void)person::tapAt(mask, QPoint(20, 20));
        QTRY_VERIFY(!mask);

        reader->comicViewManager()->currentChapterLoadFail();
        look(name + QStringLiteral("-failed"));
        reader->comicViewManager()->hideLoadingFailView();

        reader->showMenuView(false);
        click(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
#else
        QSKIP("needs the stand-in site");
#endif
    }

    // ---- The reader's chapter list and bookmark list ----

    // Both lists over the reader, opened from its menu in both orientations,
    // and the menu bars' dark backdrops under their texts and buttons.
    void readerPanels_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void readerPanels()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        // A comic of paid chapters read online from its free first chapter:
        // its list shows lock badges.
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        std::optional<devsite::ComicRef> comic;
        for (const QString& id : m_site->comicIdsOfKind(1)) {
            const devsite::ComicRef c = *m_site->comic(id);
            if (c.chapters.size() > 3 && c.chapters.first().type != 2
                && !db.getDownloadChapterWithChapterId(c.chapters.first().chapterId)) {
                comic = c;
                break;
            }
        }
        QVERIFY(comic);
        const devsite::ChapterRef chapter = *m_site->chapter(comic->chapters.first().chapterId);
        if (db.getBookmark().isEmpty()) {
            auto* mark = db.managedObjectContext()->insertNewObject<Bookmark>();
            mark->setComicId(comic->comicId);
            mark->setComicName(comic->name);
            mark->setChapterId(chapter.chapterId);
            mark->setChapterName(chapter.name);
            mark->setPageId(chapter.pages.first().pageId);
            mark->setAddBookmarkTime(QDateTime::currentDateTime());
            QVERIFY(db.save());
        }
        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(comic->comicId, chapter.chapterId, QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        QTRY_VERIFY(reader->readComicManager() && reader->comicViewManager()->pageView(0)
            && reader->comicViewManager()->pageView(0)->hasImage());
        QTRY_VERIFY(!reader->isOrientationPending());
        const QString name = QStringLiteral("81-reader-lists-%1").arg(portrait ? "portrait" : "landscape");
        const QRect panelFrame(reader->width() / 2, 0, reader->width() / 2, reader->height());

        // The bars lie on their dark pictures, not straight on the page.
        reader->showMenuView(false);
        QTest::qWait(30);
        const QImage shot = window()->grab().toImage();
        const auto onBar = [&shot](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return qGray(c.rgb()) < 90 && qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
        };
        for (int x = 80; x < reader->width() - 80; x += 40)
            QVERIFY2(onBar(x, 64), qPrintable(QStringLiteral("%1: top bar at x %2 shows the page").arg(name).arg(x)));
        for (int x : { 20, 100, reader->width() - 120 }) {
            QVERIFY2(onBar(x, reader->height() - 25),
                qPrintable(QStringLiteral("%1: bottom bar at x %2 shows the page").arg(name).arg(x)));
        }

        click(reader->menuView()->chapterButton());
        QPointer<VEXOChapterManager> chapters = reader->findChild<VEXOChapterManager*>();
        QVERIFY(chapters);
        QTRY_VERIFY(!chapters->isLoading());
        QTRY_COMPARE(chapters->chaperView()->geometry().topLeft(),
            portrait ? QPoint(384, 0) : QPoint(562, 0));
        QCOMPARE(chapters->chapterList().size(), comic->chapters.size());
        look(name + QStringLiteral("-chapters"));
        checkIconsStandOut({ chapters->sortBtn() }, name + QStringLiteral("-chapters"));
        (void)person::tapAt(chapters->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!chapters);

        reader->showMenuView(false);
        click(reader->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> bookmarks = reader->findChild<VEXOBookmarkManager*>();
        QVERIFY(bookmarks);
        QTRY_COMPARE(bookmarks->mybookmarkView()->geometry(), panelFrame);
        QVERIFY(!bookmarks->mybookmarkList().isEmpty());
        look(name + QStringLiteral("-bookmarks"));
        checkIconsStandOut({ bookmarks->sortBtn() }, name + QStringLiteral("-bookmarks"));
        const QImage listShot = window()->grab().toImage();
        QVERIFY2(colourVariety(listShot, panelFrame) >= 3, qPrintable(name + QStringLiteral(" bookmarks are blank")));

        // The reader leaves with the list open: the list goes with it.
        reader->showMenuView(false);
        reader->backPreviousPage();
        QTRY_VERIFY(!reader);
        QVERIFY(!bookmarks);
#else
        QSKIP("needs the stand-in site");
#endif
    }

    // ---- Page comments: bubbles on a page, the input panel with its placing
    // hint and the edit fan, in both orientations ----

    void pageCommentScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void pageCommentScreens()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        const std::optional<QString> keptKey = user.key();
        const QString keptId = user.userId();
        const devsite::ComicRef comic = *m_site->comic(m_site->comicIdsOfKind(0).last());
        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(comic.comicId, comic.chapters.first().chapterId,
                QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        QTRY_VERIFY(reader->readComicManager() && reader->comicViewManager()->pageView(0)
            && reader->comicViewManager()->pageView(0)->hasImage()
            && reader->comicViewManager()->pageView(0)->tucaoList());
        QTRY_VERIFY(!reader->isOrientationPending());
        VEXOPictureImageView* page = reader->comicViewManager()->pageView(0);
        // Signed in once the reader is up (a sign-in answer of the start-up
        // may still change the user before).
        user.setKey(m_site->loginKey(QStringLiteral("reader")));
        user.setUserId(m_site->account(QStringLiteral("reader")).userId);
        const QString name = QStringLiteral("81-pagecomments-%1").arg(portrait ? "portrait" : "landscape");

        // A page's worth of bubbles, one of them the reader's own.
        VEXOTucao own;
        own.setTucaoId(QStringLiteral("1"));
        own.setContent(QStringLiteral("我的吐槽：这一页画得真好"));
        own.setUserId(user.userId());
        own.setX(page->image().width() / 4);
        own.setY(page->image().height() / 5);
        own.setWidth(page->image().width() / 3);
        own.setHeight(page->image().height() / 20);
        page->showNewOrEditedTucao(own);
        reader->comicViewManager()->nextBtn();
        QTRY_VERIFY(!page->bubblesOnPage().isEmpty());
        look(name + QStringLiteral("-bubbles"));

        // A tap on the page shows the bars and the page-comment menu; its
        // holder opens the fan.
        PERSON_TAP(page);
        VEXOTuCaoMenuView* menu = reader->comicViewManager()->tucaoMenuView();
        QVERIFY(menu->isVisibleTo(reader));
        QTRY_VERIFY(!reader->isMenuHidden());
        PERSON_TAP(menu->mainButton());
        QTRY_VERIFY(menu->isFanOpen() && person::whyNotReachable(menu->fanButton(704)).isEmpty());
        look(name + QStringLiteral("-menu"));

        // The write button opens the input.
        PERSON_TAP(menu->fanButton(704));
        auto* editing = reader->findChild<VEXOReadTucaoEditing*>();
        QVERIFY(editing);
        QPointer<VEXOTuCaoInputView> input = editing->inputView();
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(reader);
        QVERIFY2(input && input->isVisible(), qPrintable(hud ? hud->labelText() : QStringLiteral("no input")));
        QCOMPARE(input->geometry(), reader->rect());
        look(name + QStringLiteral("-input"));
        input->textField()->insert(QStringLiteral("前方高能"));
        // In landscape the press takes the focus from the text field and the
        // panel starts back down: at real speed a quick tap still lands on
        // the button (at once, as the suite's time scale has it, the release
        // would miss it).
        platform::setAnimationTimeScale(1);
        click(input->confirmButton());
        platform::setAnimationTimeScale(0);
        QVERIFY(input->placingHint()->isVisible());
        look(name + QStringLiteral("-placing"));
        // The finger down: the comment's box shows under it.
        QVERIFY(person::press(input, QPoint(200, 400)));
        QVERIFY(input->placingBox() && input->placingBox()->isVisible());
        look(name + QStringLiteral("-placing-box"));
        person::release(input, QPoint(200, 400));
        QTRY_VERIFY(!input);
        VEXOTuCaoEditManager* editor = editing->tucaoEditManager();
        QVERIFY(editor && editor->tucaoEditMenuView());
        QTRY_VERIFY(!editor->tucaoEditMenuView()->isFanAnimating());
        look(name + QStringLiteral("-fan"));
        // Every button of the fan lies on the screen.
        for (int i = 0; i < VEXOTucaoEditMenuView::kItemCount; ++i) {
            VEXOTucaoMenuItem* item = editor->tucaoEditMenuView()->item(i);
            QVERIFY(reader->rect().contains(QRect(item->mapTo(reader, QPoint(0, 0)), item->size())));
        }
        // Turned while it is open, the edit opens again on the turned screen.
        QPointer<VEXOTuCaoEditManager> before = editor;
        turnTo(!portrait);
        QTRY_COMPARE(reader->size(), window()->size());
        QTRY_VERIFY(!before && editing->tucaoEditManager() && editing->tucaoEditManager()->tucaoEditMenuView());
        editor = editing->tucaoEditManager();
        QTRY_VERIFY(!editor->tucaoEditMenuView()->isFanAnimating());
        look(name + QStringLiteral("-fan-turned"));
        before = editor;
        turnTo(portrait);
        QTRY_COMPARE(reader->size(), window()->size());
        QTRY_VERIFY(!before && editing->tucaoEditManager() && editing->tucaoEditManager()->tucaoEditMenuView());
        editor = editing->tucaoEditManager();
        QTRY_VERIFY(!editor->tucaoEditMenuView()->isFanAnimating());
        click(editor->tucaoEditMenuView()->item(2));
        QTRY_VERIFY(!editing->tucaoEditManager());

        reader->showMenuView(false);
        click(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
        user.setKey(keptKey);
        user.setUserId(keptId);
#else
        QSKIP("needs the stand-in site");
#endif
    }

    // ---- Settings, about, brightness and the theme strip with a wallpaper ----

    void settingsScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    void settingsScreens()
    {
        QFETCH(bool, portrait);
        const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
        if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
            person::key(window(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
        }
        const QString o = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");

        click(root()->dockView()->button(108));
        QPointer<VEXOSettingView> panel = root()->settingView();
        QVERIFY(panel);
        QTRY_VERIFY(window()->rect().contains(panel->geometry()));
        VEXOSettingViewController* list = panel->settingViewController();
        look(QStringLiteral("80-settings-%1").arg(o));
        click(list->rowView(0, 2));
        auto* brightness = qobject_cast<VEXOAdjustLuminanceViewController*>(panel->topViewController());
        QVERIFY(brightness && brightness->isVisible());
        look(QStringLiteral("81-brightness-%1").arg(o));
        checkIconsStandOut(iconsIn(brightness), QStringLiteral("81-brightness-%1").arg(o));
        click(brightness->topView()->backButton());
        click(list->rowView(1, 4));
        auto* about = qobject_cast<VEXOAboutSoftViewController*>(panel->topViewController());
        QVERIFY(about && about->isVisible());
        QVERIFY(!about->textView()->toPlainText().isEmpty());
        look(QStringLiteral("82-about-%1").arg(o));
        click(about->topView()->backButton());
        QVERIFY(panel->topView()->isVisible());
        click(panel->backButton());
        QTRY_VERIFY(!panel);

        // The strip with one wallpaper of the reader's own.
        if (VEXOThemeSkin::wallpaperFileNames().isEmpty()) {
            QTemporaryDir pictures;
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(QColor(200, 90, 40));
            const QString path = pictures.filePath(QStringLiteral("mine.png"));
            QVERIFY(image.save(path));
            click(root()->dockView()->button(110));
            QSignalSpy added(root()->themeSkin(), &VEXOThemeSkin::wallpaperAdded);
            root()->themeSkin()->imagePickerControllerDidFinishPicking(path);
            QVERIFY(added.wait(testsupport::waitMs(5000)));
            (void)person::tapAt(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag), QPoint(400, 100));
            QTRY_VERIFY(!root()->themeSkin()->isVisible());
        }
        click(root()->dockView()->button(110));
        VEXOThemeSkin* strip = root()->themeSkin();
        QTRY_COMPARE(strip->geometry().bottom() + 1, window()->height() - 118);
        QCOMPARE(strip->wallpaperCount(), 1);
        QVERIFY(strip->wallpaperTile(0)->isVisible());
        look(QStringLiteral("83-themes-wallpaper-%1").arg(o));
        click(strip->themeButton(0));
        (void)person::tapAt(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag), QPoint(400, 100));
        QTRY_VERIFY(!strip->isVisible());
    }
    // ---- The monthly-ticket records, from the user centre of a member ----

    void ticketRecordsScreens_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }

    // Both tabs with their records, the received list scrolled to its end
    // after its second page, and the empty-state row of a reader without
    // records.
    void ticketRecordsScreens()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, portrait);
        turnTo(portrait);
        const QString side = portrait ? QStringLiteral("portrait") : QStringLiteral("landscape");
        // The start-up sign-in answers first, so that it cannot sign the
        // user of this walk out.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_delegate->autoLoginService() || !m_delegate->autoLoginService()->isRunning(), 10000);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.appStatus().setFromAppStore(0);
        for (const QString role : { QStringLiteral("member"), QStringLiteral("reader") }) {
            const devsite::DemoAccount account = m_site->account(role);
            VEXOUser& user = global.user();
            user.setKey(m_site->loginKey(role));
            user.setNickName(account.nickname);
            user.setUserName(account.username);
            user.setUserId(account.userId);
            user.setVipUser(role == QLatin1String("member") ? QStringLiteral("1") : QStringLiteral("0"));
            user.setLevel(2);
            user.setSiteName(account.site);
            global.saveUser();
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));

            click(root()->dockView()->button(109));
            QPointer<VEXOUserRootView> panel = root()->userRootView();
            QVERIFY(panel);
            QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            auto* centre = qobject_cast<VEXOUserDetailViewController*>(panel->nav()->topViewController());
            QTRY_VERIFY(centre->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 }));
            click(centre->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 })->contentView());
            QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::TicketRecords);
            auto* records = qobject_cast<VEXOThrowOrGetTicketViewController*>(panel->nav()->topViewController());
            VEXOGetTicketLogView* received = records->getTicketLogView();
            QTRY_VERIFY_WITH_TIMEOUT(received->ticket_TableView() && !received->isLoading(), 10000);
            const QString name = QStringLiteral("66-%1-tickets-%2").arg(side, role);
            look(name + QStringLiteral("-received"));
            if (role == QLatin1String("member")) {
                QCOMPARE(received->ticket_Array().size(), 30);
                received->beginNextRequestGetTicketData();
                QTRY_VERIFY_WITH_TIMEOUT(received->ticket_Array().size() == 35 && !received->isLoading(), 10000);
                platform::TableView* table = received->ticket_TableView();
                table->setContentOffset(QPointF(0, table->contentSize().height() - table->height()));
                look(name + QStringLiteral("-received-end"));
            } else {
                QCOMPARE(received->ticket_TableView()->numberOfRowsInSection(0), 1);
            }
            click(records->throwTicketBtn());
            VEXOThrowTicketLogView* cast = records->throwTicketLogView();
            QTRY_VERIFY_WITH_TIMEOUT(cast->ticket_TableView() && !cast->isLoading(), 10000);
            QCOMPARE(cast->recordCount(), role == QLatin1String("member") ? 6 : 0);
            look(name + QStringLiteral("-cast"));
            const QImage shot = window()->grab().toImage();
            QVERIFY2(colourVariety(shot, QRect(cast->mapTo(window(), QPoint(0, 0)), cast->size())) >= 3,
                qPrintable(name + QStringLiteral(" cast list is blank")));

            click(records->topUser()->backButton());
            QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            click(panel->closeButton());
            QTRY_VERIFY(!panel);
        }
        global.user().logonOut();
        global.saveUser();
#else
        QSKIP("needs the stand-in site");
#endif
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
