/*
 * Drives the root screen's settings panel the way a user would, by tapping rows and switches in a
 * shown tablet window, and checks what each action displays, stores in UserDefaults and the user
 * config, and posts. initTestCase prepares the home, the site that answers version requests and
 * instant animations once. init resets the app status and user config and opens the panel before
 * every test, and cleanup closes alerts and destroys the window so each test starts from a fresh
 * root. Rows are reached through list()->rowView(section, row), which returns null for a hidden
 * row. The brightness checks all match a veil alpha of (1 - v) / 1.2 for a slider at fraction v.
 */
#include "account/VEXOAboutSoftViewController.h"
#include "account/VEXOAdjustLuminanceViewController.h"
#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/DeviceScreen.h"
#include "platform/FeedbackClient.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "state/VEXOSystemConfig.h"
#include "state/VEXOUserConfig.h"
#include "support/Person.h"
#include "support/SettingsPanel.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// Creates any missing parent folders, then fills the file with size bytes. A failed QVERIFY here
// returns from this helper only, but the failure is still recorded for the running test.
void writeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(size, 'x')) == size);
}

// Compares rendered images rather than pixmap handles, so an equal picture from any source matches
// the named library image.
bool showsImage(platform::ImageButton* button, const QString& name)
{
    return button->backgroundImage(platform::ImageButton::State::Normal).toImage()
        == platform::ImageLibrary::pixmap(name).toImage();
}

// Returns null unless exactly one alert is visible, so a check on its result also fails when
// alerts are stacked.
platform::AlertView* onlyAlert()
{
    const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts.first() : nullptr;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // Serves the requests the panel makes, such as the version check, and keeps a request log that
    // tests can read and clear.
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<platform::TabletWindow> m_window;
    // Set together with m_window by openSettingsPanel and cleared in cleanup.
    VEXORootViewController* m_root = nullptr;

    // The real root screen in a shown window, with the settings panel
    // opened from the dock.
    VEXOSettingView* openPanel() { return testsupport::openSettingsPanel(m_window, m_root); }

    // The list inside the open panel. It is looked up again on every call because reopening the
    // panel builds a new one.
    VEXOSettingViewController* list() const { return m_root->settingView()->settingViewController(); }

    // Taps 20 px down and 100 px in from the row's top left, so the tap lands inside the row
    // rather than on its edge.
    void tapRow(int section, int row)
    {
        QWidget* cell = list()->rowView(section, row);
        QVERIFY(cell);
        QVERIFY(cell->isVisible());
        PERSON_TAP_AT(cell, QPoint(100, 20));
    }

    // Clicks each alert's last button, which in these tests is the one that dismisses without
    // acting ("取消", "稍后更新" or "确定").
    void closeAlerts()
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            alert->clickButton(alert->numberOfButtons() - 1);
    }

private slots:
    // Runs once for the whole class. The environment variable is set before the home and site are
    // created. A time scale of 0 makes panel pushes and pops finish at once, so most checks need
    // no waiting.
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        platform::setAnimationTimeScale(0);
    }

    // Both update-related status values and every switch are reset, so each data row starts from
    // the same images. Because the panel is opened here, a test that changes a value the panel
    // reads when it is built must cancel and reopen it.
    void init()
    {
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
        VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        status.setFromAppStore(0);
        status.setAutoUpdate(1);
        status.setAppOpenCount(2);
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        config.setIsNotifyUpdate(true);
        config.setIsDisplayTuCao(false);
        config.setLuminanceValue(0);
        config.setIsAutoLuminance(false);
        QVERIFY(openPanel());
    }

    // Flushing DeferredDelete destroys the objects queued with deleteLater by the torn-down window
    // now, before the next init builds a new root.
    void cleanup()
    {
        closeAlerts();
        m_window.reset();
        m_root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Section 1 holds five rows, all shown with the default status. QPointer turns null once the
    // panel is destroyed, which is how closing it is detected.
    void panelShowsItsRowsAndClosesWithDone()
    {
        QPointer<VEXOSettingView> panel = m_root->settingView();
        QCOMPARE(panel->size(), QSize(539, 622));
        QVERIFY(panel->topView()->isVisible());
        QCOMPARE(panel->topView()->titleLabel()->text(), QStringLiteral("设置"));
        QCOMPARE(panel->backButton()->title(), QStringLiteral("完成"));
        for (int row = 0; row < 5; ++row)
            QVERIFY(list()->rowView(1, row)->isVisible());
        PERSON_TAP(panel->backButton());
        QTRY_VERIFY(!panel);
    }

    // With purchases off only row (1,3) is missing: 7 of the 10 probed slots hold a row.
    void versionRowHiddenWhilePurchasesAreOff()
    {
        m_root->cancelSetting();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(1);
        QVERIFY(openPanel());
        QVERIFY(!list()->rowView(1, 3));
        int shown = 0;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < 5; ++row)
                shown += list()->rowView(section, row) ? 1 : 0;
        QCOMPARE(shown, 7);
        // "关于" keeps its place after the hidden row.
        QVERIFY(list()->rowView(1, 4)->y() == list()->rowView(1, 2)->y() + 48);
    }

    // Each row gives the switch's tag, its UserDefaults key, its state after init and how many
    // notifications one tap posts: 1 for the update notice, none for page comments.
    void switchesWriteThroughAndTell_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("notices");
        QTest::newRow("update notice") << 145 << QStringLiteral("KIsNotifyUpdate") << true << 1;
        QTest::newRow("page comments") << 144 << QStringLiteral("KIsDisplayTuCao") << false << 0;
    }

    void switchesWriteThroughAndTell()
    {
        QFETCH(int, tag);
        QFETCH(QString, key);
        QFETCH(bool, before);
        QFETCH(int, notices);
        int posted = 0;
        QObject observer;
        // Only notifications sent by the settings list are counted. The root's own post at
        // creation is filtered out by the qobject_cast on the sender.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("BookshelfLatestCountChangeNotification"), [&posted](const platform::Notification& note) {
                // The root screen posts it too when it is made.
                if (qobject_cast<VEXOSettingViewController*>(note.object.data()))
                    ++posted;
            });

        QVERIFY(showsImage(list()->switchButton(tag), before ? "settingon.png" : "settingoff.png"));
        PERSON_TAP(list()->switchButton(tag));
        // Told once the change is stored.
        QTRY_COMPARE(posted, notices);
        // The value is read back from UserDefaults, not from the switch image, so this checks that
        // the tap was stored.
        QCOMPARE(platform::UserDefaults::standard().value(key).toBool(), !before);
        QTRY_VERIFY(showsImage(list()->switchButton(tag), before ? "settingoff.png" : "settingon.png"));
        // A new opening starts from what was stored.
        m_root->cancelSetting();
        QVERIFY(openPanel());
        QVERIFY(showsImage(list()->switchButton(tag), before ? "settingoff.png" : "settingon.png"));
        // The second tap restores the initial state, leaving later rows and tests unaffected. Its
        // notification brings the count to twice the per-tap number.
        PERSON_TAP(list()->switchButton(tag));
        QCOMPARE(platform::UserDefaults::standard().value(key).toBool(), before);
        QTRY_COMPARE(posted, 2 * notices);
    }

    // Only the comic cache and page cache folders and the named UserDefaults key count as cache.
    // The book folder, the wallpapers and other keys must survive.
    void clearCacheShowsSizeAndClearsOnlyTheCaches()
    {
        const QString comicCache = VEXOUtility::comicCacheDirectory();
        const QString pageCache = VEXOUtility::pageCacheDirectory();
        writeFile(comicCache + "a/comicInfo.txt", 512 * 1024);
        writeFile(pageCache + "deep/er/page.png", 1024 * 1024);
        const QString kept = VEXOUtility::comicBookDirectory() + "7/chapterInfo.txt";
        writeFile(kept, 300);
        const QString wallpaper = VEXOUtility::getUserWallPapersDirectory() + "w.png";
        writeFile(wallpaper, 300);
        platform::UserDefaults::standard().setValue(QStringLiteral("SinaWeiboAuthData"), QStringLiteral("t"));
        platform::UserDefaults::standard().setValue(QStringLiteral("KeepMe"), 1);

        m_root->cancelSetting();
        QVERIFY(openPanel());
        // 512 KiB in the comic cache plus 1 MiB in the page cache gives 1.5 MiB, shown as "1.50M".
        // The two 300-byte files outside the caches add nothing.
        QCOMPARE(list()->sizeLabel()->text(), QStringLiteral("1.50M"));

        // "取消" leaves everything.
        tapRow(1, 1);
        platform::AlertView* alert = onlyAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(alert->message(), QStringLiteral("你确定要清除缓存吗？"));
        QCOMPARE(alert->buttonTitles(), QStringList({ QStringLiteral("确定"), QStringLiteral("取消") }));
        // Button 1 is "取消". The 600 ms wait gives a clear that had started anyway time to show,
        // before files and the size label are checked.
        PERSON_TAP(alert->button(1));
        QTest::qWait(600);
        QVERIFY(QFile::exists(pageCache + "deep/er/page.png"));
        QCOMPARE(list()->sizeLabel()->text(), QStringLiteral("1.50M"));

        tapRow(1, 1);
        QVERIFY(onlyAlert());
        PERSON_TAP(onlyAlert()->button(0));
        // The progress HUD is attached to the list itself and must show right after "确定" is
        // tapped, while the removal is still running.
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(list());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("正在清除中..."));
        QTRY_COMPARE(list()->sizeLabel()->text(), QStringLiteral("0.00M"));
        QVERIFY(!list()->isClearing());
        QVERIFY(!QFile::exists(comicCache + "a/comicInfo.txt"));
        QVERIFY(!QFile::exists(pageCache + "deep/er/page.png"));
        QVERIFY(QFile::exists(kept));
        QVERIFY(QFile::exists(wallpaper));
        QVERIFY(!platform::UserDefaults::standard().contains(QStringLiteral("SinaWeiboAuthData")));
        QVERIFY(platform::UserDefaults::standard().contains(QStringLiteral("KeepMe")));

        // A second clear of empty caches works the same.
        tapRow(1, 1);
        PERSON_TAP(onlyAlert()->button(0));
        // When the caches are already empty the HUD still goes away and the label stays at 0.00M.
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(list()));
        QCOMPARE(list()->sizeLabel()->text(), QStringLiteral("0.00M"));
    }

    void clearingALargeCacheLeavesTheMainThreadFree()
    {
        const QString pageCache = VEXOUtility::pageCacheDirectory();
        // 3000 files of 16 bytes spread over 30 folders, c0 to c29 (i / 100), make the removal
        // slow enough for timing to matter.
        for (int i = 0; i < 3000; ++i)
            writeFile(pageCache + QStringLiteral("c%1/p%2.png").arg(i / 100).arg(i), 16);
        QElapsedTimer clock;
        clock.start();
        // Called directly, without the alert, so that only the clearing itself is timed.
        list()->clearCaches();
        // The removal has only been handed over: its end comes through the
        // main thread's event loop, which has not run yet.
        QVERIFY(list()->isClearing());
        // The call must return within 500 ms even though thousands of files are still being
        // removed.
        QVERIFY(clock.elapsed() < 500);
        QTRY_VERIFY(!list()->isClearing());
        // The page cache folder itself is gone, not just its contents.
        QVERIFY(!QDir(pageCache).exists());
        QCOMPARE(list()->sizeLabel()->text(), QStringLiteral("0.00M"));
    }

    // The alert depends on how the published version compares with the app's version and on the
    // autoUpdate flag. A newer version gets a titled alert with the release notes. An equal or
    // older one gets "你使用的版本已经是最新版本", and autoUpdate 0 gets "暂无可用的更新" even when a newer version
    // exists.
    void versionCheckAnswers_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<int>("autoUpdate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer") << "9.0" << 1 << "更新提示" << "修正了一些问题";
        QTest::newRow("equal") << VEXOSystemConfig::appVersion() << 1 << "" << "你使用的版本已经是最新版本";
        QTest::newRow("older") << "0.9.9" << 1 << "" << "你使用的版本已经是最新版本";
        QTest::newRow("no updates offered") << "9.0" << 0 << "" << "暂无可用的更新";
    }

    void versionCheckAnswers()
    {
        QFETCH(QString, published);
        QFETCH(int, autoUpdate);
        QFETCH(QString, title);
        QFETCH(QString, message);
        m_site->setNewestVersion(published, QStringLiteral("修正了一些问题"), 1);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAutoUpdate(autoUpdate);
        // The log is cleared first, so the check below only sees requests made by this tap.
        m_site->clearRequestLog();
        tapRow(1, 3);
        QTRY_VERIFY(onlyAlert());
        QCOMPARE(onlyAlert()->title(), title);
        QCOMPARE(onlyAlert()->message(), message);
        if (title == QLatin1String("更新提示"))
            QCOMPARE(onlyAlert()->buttonTitles(), QStringList({ QStringLiteral("立即更新"), QStringLiteral("稍后更新") }));
        bool asked = false;
        // Every row, including the one where no update is offered, must have asked the site for
        // the newest version.
        for (const auto& record : m_site->requestLog())
            asked = asked || record.path.contains(QStringLiteral("version/newVersion"));
        QVERIFY(asked);
        // "稍后更新" / "确定" close the alert and nothing else happens.
        PERSON_TAP(onlyAlert()->button(onlyAlert()->numberOfButtons() - 1));
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
    }

    // The feedback panel is looked up through FeedbackClient::current(), which becomes null again
    // after cancel.
    void feedbackRowOpensTheFeedbackPanel()
    {
        tapRow(1, 0);
        QTRY_VERIFY(platform::FeedbackClient::current());
        QVERIFY(platform::FeedbackClient::current()->isVisible());
        PERSON_TAP(platform::FeedbackClient::current()->cancelButton());
        QTRY_VERIFY(!platform::FeedbackClient::current());
    }

    void brightnessPreviewsAndStoresOnLeaving()
    {
        VEXOSettingView* panel = m_root->settingView();
        // The veil belongs to the root, not to the brightness screen, so it stays in place after
        // the screen is popped.
        auto* veil = qobject_cast<platform::BrightnessVeil*>(m_root->adjustLuminanceView());
        QVERIFY(veil);
        tapRow(0, 2);
        auto* screen = qobject_cast<VEXOAdjustLuminanceViewController*>(panel->topViewController());
        QVERIFY(screen);
        QVERIFY(!panel->topView()->isVisible());
        QCOMPARE(screen->topView()->titleLabel()->text(), QStringLiteral("阅读亮度调节"));
        // First use: slider at its right end, a clear veil in front.
        QCOMPARE(screen->slider()->value(), screen->slider()->maximum());
        QVERIFY(veil->isVisible());
        QCOMPARE(veil->color().alphaF(), 0.0);
        // Being the root's last child puts the veil above every other view, so its dimming covers
        // the whole screen.
        QCOMPARE(m_root->children().last(), veil);

        // Slider at its left end: the darkest the veil gets, not yet stored.
        screen->slider()->setFocus();
        person::key(screen, Qt::Key_Home);
        QCOMPARE(screen->slider()->value(), 0);
        // Slider 0 gives an alpha of (1 - 0) / 1.2 ≈ 0.833, while the stored value is still 0
        // until the screen is left.
        QVERIFY(qAbs(veil->color().alphaF() - 1 / 1.2) < 0.01);
        QCOMPARE(VEXOUserConfig::shareUserConfigInstance().luminanceValue(), 0.0f);

        // The value is stored on leaving the screen, in both the user config and UserDefaults, and
        // the veil is hidden again.
        PERSON_TAP(screen->topView()->backButton());
        QVERIFY(qAbs(VEXOUserConfig::shareUserConfigInstance().luminanceValue() - 1 / 1.2) < 0.001);
        QVERIFY(qAbs(platform::UserDefaults::standard().value("KLuminanceValue").toDouble() - 1 / 1.2) < 0.001);
        QVERIFY(!veil->isVisible());
        QVERIFY(panel->topView()->isVisible());
        QVERIFY(list()->isVisible());
        // The config and veil checks above hold right after the tap, while the screen is removed
        // from the panel later.
        QTRY_VERIFY(!panel->topViewController());
    }

    void brightnessStartsFromTheStoredValueAndKeepsItUntouched()
    {
        VEXOUserConfig::shareUserConfigInstance().setLuminanceValue(0.3f);
        tapRow(0, 2);
        auto* screen = qobject_cast<VEXOAdjustLuminanceViewController*>(m_root->settingView()->topViewController());
        QVERIFY(screen);
        // v = 1 - 1.2 × 0.3
        QCOMPARE(screen->slider()->value(), 640);
        auto* veil = qobject_cast<platform::BrightnessVeil*>(m_root->adjustLuminanceView());
        QVERIFY(qAbs(veil->color().alphaF() - 0.3) < 0.005);
        PERSON_TAP(screen->topView()->backButton());
        // Leaving without moving the slider keeps exactly the stored 0.3.
        QCOMPARE(VEXOUserConfig::shareUserConfigInstance().luminanceValue(), 0.3f);
    }

    void automaticBrightnessHoldsTheVeilButStoresTheSlider()
    {
        VEXOUserConfig::shareUserConfigInstance().setLuminanceValue(0.5f);
        tapRow(0, 2);
        auto* screen = qobject_cast<VEXOAdjustLuminanceViewController*>(m_root->settingView()->topViewController());
        QVERIFY(screen);
        auto* veil = qobject_cast<platform::BrightnessVeil*>(m_root->adjustLuminanceView());
        QVERIFY(showsImage(screen->switchButton(), "settinglumleft.png"));

        // Turning automatic on is stored at once, unlike the slider. The slider is disabled and
        // the veil is held at 0.3 instead of the stored 0.5.
        PERSON_TAP(screen->switchButton());
        QVERIFY(platform::UserDefaults::standard().value("KIsAutoLuminance").toBool());
        QVERIFY(showsImage(screen->switchButton(), "settinglumright.png"));
        QVERIFY(!screen->slider()->isEnabled());
        QVERIFY(qAbs(veil->color().alphaF() - 0.3) < 0.005);

        // Off again: the veil follows the slider.
        PERSON_TAP(screen->switchButton());
        QVERIFY(!VEXOUserConfig::shareUserConfigInstance().isAutoLuminance());
        QVERIFY(screen->slider()->isEnabled());
        QVERIFY(qAbs(veil->color().alphaF() - 0.5) < 0.005);
        screen->slider()->setFocus();
        person::key(screen, Qt::Key_End);
        QCOMPARE(veil->color().alphaF(), 0.0);

        // On, and leaving: the slider's value is stored, not 0.3.
        PERSON_TAP(screen->switchButton());
        PERSON_TAP(screen->topView()->backButton());
        QCOMPARE(VEXOUserConfig::shareUserConfigInstance().luminanceValue(), 0.0f);
        QVERIFY(VEXOUserConfig::shareUserConfigInstance().isAutoLuminance());
        // Reopened with automatic on, the veil shows 0.3 at once.
        tapRow(0, 2);
        QVERIFY(qAbs(veil->color().alphaF() - 0.3) < 0.005);
    }

    // The about screen has 7 labels. With purchases off, 2 of them are hidden.
    void aboutShowsTheProgramAndTheMaker_data()
    {
        QTest::addColumn<int>("fromAppStore");
        QTest::addColumn<int>("shown");
        QTest::newRow("purchases on") << 0 << 7;
        QTest::newRow("purchases off") << 1 << 5;
    }

    void aboutShowsTheProgramAndTheMaker()
    {
        QFETCH(int, fromAppStore);
        QFETCH(int, shown);
        // Set after init has opened the panel: the about screen reads the status when it is
        // created by the tap below.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(fromAppStore);
        VEXOSettingView* panel = m_root->settingView();
        tapRow(1, 4);
        auto* about = qobject_cast<VEXOAboutSoftViewController*>(panel->topViewController());
        QVERIFY(about);
        QVERIFY(!panel->topView()->isVisible());
        QCOMPARE(about->topView()->titleLabel()->text(), QStringLiteral("关于"));
        QCOMPARE(about->topView()->backButton()->title(), QStringLiteral("返回"));
        const QList<platform::Label*> labels = about->labels();
        QCOMPARE(labels.size(), 7);
        int visible = 0;
        for (platform::Label* label : labels)
            visible += label->isVisible() ? 1 : 0;
        QCOMPARE(visible, shown);
        // Label indexes 2 and 5 hold the version and the web address. The others are only counted.
        QCOMPARE(labels.at(2)->text(), QStringLiteral("版本号: ") + VEXOSystemConfig::appVersion());
        QCOMPARE(labels.at(5)->text(), QStringLiteral("网站: ") + VEXOAboutSoftViewController::webAddress());
        QVERIFY(!about->textView()->toPlainText().isEmpty());
        QCOMPARE(about->textView()->toPlainText(), VEXOAboutSoftViewController::aboutText());
        QVERIFY(about->textView()->isReadOnly());

        PERSON_TAP(about->topView()->backButton());
        QVERIFY(panel->topView()->isVisible());
        QVERIFY(list()->isVisible());
        QTRY_VERIFY(!panel->topViewController());
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
