// Settings on a full disk: the home lies on a small file system filled to
// its last byte. A switch or a brightness that cannot be stored is told with
// the failure mark, and the screen shows the value that is kept, the one the
// next start reads; with room again the same tap stores it.

#include "account/VEXOAdjustLuminanceViewController.h"
#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "state/VEXOUserConfig.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SettingsPanel.h"
#include "support/SmallDiskHome.h"
#include "support/StandInSite.h"

#include <QFile>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The text the failure notice must carry whenever a setting could not be written to the full disk.
const QString kNotSaved = QStringLiteral("存储空间不足，设置未能保存");

bool showsImage(platform::ImageButton* button, const QString& name)
{
    return button->backgroundImage(platform::ImageButton::State::Normal).toImage()
        == platform::ImageLibrary::pixmap(name).toImage();
}

// The settings file as the next start reads it.
QByteArray settingsText()
{
    QFile file(platform::UserDefaults::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettingsFullDisk : public QObject {
    Q_OBJECT
    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<platform::TabletWindow> m_window;
    VEXORootViewController* m_root = nullptr;

    VEXOSettingView* openPanel() { return testsupport::openSettingsPanel(m_window, m_root); }

    VEXOSettingViewController* list() const { return m_root->settingView()->settingViewController(); }

    // Returns null instead of failing, so a test can check the result with its own QVERIFY. A
    // missing brightness row or a failed tap both give null.
    VEXOAdjustLuminanceViewController* openBrightness()
    {
        QWidget* row = list()->rowView(0, 2);
        if (!row || !person::tapAt(row, QPoint(100, 20)))
            return nullptr;
        return qobject_cast<VEXOAdjustLuminanceViewController*>(m_root->settingView()->topViewController());
    }

private slots:
    // The whole class is skipped when the small file system cannot be mounted, because every test
    // depends on it.
    void initTestCase()
    {
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        platform::setAnimationTimeScale(0);
    }

    void init()
    {
        // The disk is freed first, so the baseline values below can be written. The flush must
        // succeed for the file on disk to start from that baseline.
        m_disk.free();
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
        VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        status.setAppOpenCount(2);
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        config.setIsNotifyUpdate(true);
        config.setIsDisplayTuCao(false);
        // Luminance starts at 0.3, so the brightness slider opens at 640 and a change to it is
        // visible in the file.
        config.setLuminanceValue(0.3f);
        config.setIsAutoLuminance(false);
        QVERIFY(platform::UserDefaults::standard().flush());
        QVERIFY(openPanel());
    }

    void cleanup()
    {
        // Frees the disk again in case a test stopped while it was still full, so the window's
        // teardown and the next init can write.
        m_disk.free();
        m_window.reset();
        m_root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void switchThatCannotBeSavedIsToldAndKept_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("before");
        QTest::newRow("update notice") << 145 << QStringLiteral("KIsNotifyUpdate") << true;
        QTest::newRow("page comments") << 144 << QStringLiteral("KIsDisplayTuCao") << false;
    }

    void switchThatCannotBeSavedIsToldAndKept()
    {
        QFETCH(int, tag);
        QFETCH(QString, key);
        QFETCH(bool, before);
        int posted = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            QStringLiteral("BookshelfLatestCountChangeNotification"), [&posted](const platform::Notification& note) {
                if (qobject_cast<VEXOSettingViewController*>(note.object.data()))
                    ++posted;
            });
        const QString kept = before ? QStringLiteral("settingon.png") : QStringLiteral("settingoff.png");
        const QString changed = before ? QStringLiteral("settingoff.png") : QStringLiteral("settingon.png");
        // The line that holds the initial value in the settings file. It must be there before the
        // disk is filled and still be there after the refused tap.
        const QByteArray keptLine = (key + (before ? "=@@bool:true" : "=@@bool:false")).toUtf8();
        QVERIFY(settingsText().contains(keptLine));
        QVERIFY(m_disk.fill());

        PERSON_TAP(list()->switchButton(tag));
        // Told once the write is refused; the rows are rebuilt after the tap.
        QTRY_VERIFY2(testsupport::failureNoticeProblem(list(), kNotSaved).isEmpty(), qPrintable(testsupport::failureNoticeProblem(list(), kNotSaved)));
        QVERIFY(showsImage(list()->switchButton(tag), kept));
        // Both the in-memory default and the switch image go back to the kept value, and no change
        // notification is posted for a write that failed.
        QCOMPARE(platform::UserDefaults::standard().value(key).toBool(), before);
        QVERIFY(settingsText().contains(keptLine));
        QCOMPARE(posted, 0);
        // Hides the failure notice before the panel is closed, so it does not carry over into the
        // reopened panel.
        testsupport::hideNotice(list());

        // A new opening shows the same kept value.
        m_root->cancelSetting();
        QVERIFY(openPanel());
        QVERIFY(showsImage(list()->switchButton(tag), kept));

        // Room again: the same tap stores the change.
        QVERIFY(m_disk.free());
        // The same tap as before now succeeds: the new image shows without any HUD left on the
        // list, and the flush confirms the value reaches the file.
        PERSON_TAP(list()->switchButton(tag));
        QTRY_VERIFY(showsImage(list()->switchButton(tag), changed));
        QVERIFY(!platform::ProgressHUD::HUDForView(list()));
        QCOMPARE(platform::UserDefaults::standard().value(key).toBool(), !before);
        QVERIFY(platform::UserDefaults::standard().flush());
        // Only the update notice switch posts, once, for the stored change. Page comments stays at
        // 0.
        QTRY_COMPARE(posted, tag == 145 ? 1 : 0);
    }

    void automaticBrightnessThatCannotBeSavedIsToldAndKept()
    {
        // A clear veil: the screen previews its dimming over everything, the
        // notice included, and a dimmed notice does not read as whole.
        VEXOUserConfig::shareUserConfigInstance().setLuminanceValue(0.f);
        QVERIFY(platform::UserDefaults::standard().flush());
        // The disk is still free when the screen opens. Only the switch tap meets the full disk.
        VEXOAdjustLuminanceViewController* screen = openBrightness();
        QVERIFY(screen);
        QVERIFY(showsImage(screen->switchButton(), QStringLiteral("settinglumleft.png")));
        QVERIFY(m_disk.fill());

        PERSON_TAP(screen->switchButton());
        QTRY_VERIFY2(testsupport::failureNoticeProblem(screen, kNotSaved).isEmpty(), qPrintable(testsupport::failureNoticeProblem(screen, kNotSaved)));
        // A refused switch leaves everything as it was: left image, slider enabled, automatic off
        // in memory and false in the file.
        QVERIFY(showsImage(screen->switchButton(), QStringLiteral("settinglumleft.png")));
        QVERIFY(screen->slider()->isEnabled());
        QVERIFY(!VEXOUserConfig::shareUserConfigInstance().isAutoLuminance());
        QVERIFY(settingsText().contains("KIsAutoLuminance=@@bool:false"));
        testsupport::hideNotice(screen);

        QVERIFY(m_disk.free());
        PERSON_TAP(screen->switchButton());
        QVERIFY(showsImage(screen->switchButton(), QStringLiteral("settinglumright.png")));
        QVERIFY(platform::UserDefaults::standard().flush());
        QVERIFY(!platform::ProgressHUD::HUDForView(screen));
        QVERIFY(settingsText().contains("KIsAutoLuminance=@@bool:true"));
    }

    // Unlike a switch, the slider only writes when the screen is left, so the failure notice
    // appears on the panel after the pop.
    void brightnessThatCannotBeSavedIsToldOnLeaving()
    {
        VEXOSettingView* panel = m_root->settingView();
        VEXOAdjustLuminanceViewController* screen = openBrightness();
        QVERIFY(screen);
        // v = 1 - 1.2 × 0.3
        QCOMPARE(screen->slider()->value(), 640);
        screen->slider()->setFocus();
        person::key(screen, Qt::Key_Home);
        QCOMPARE(screen->slider()->value(), 0);
        QVERIFY(m_disk.fill());

        PERSON_TAP(screen->topView()->backButton());
        QTRY_VERIFY(!panel->topViewController());
        QVERIFY(list()->isVisible());
        QTRY_VERIFY2(testsupport::failureNoticeProblem(panel, kNotSaved).isEmpty(), qPrintable(testsupport::failureNoticeProblem(panel, kNotSaved)));
        // The slider's 0 is dropped: config and UserDefaults both keep the 0.3 that the next start
        // reads.
        QCOMPARE(VEXOUserConfig::shareUserConfigInstance().luminanceValue(), 0.3f);
        QCOMPARE(platform::UserDefaults::standard().value(QStringLiteral("KLuminanceValue")).toFloat(), 0.3f);
        testsupport::hideNotice(panel);

        // Back on the screen the slider shows the kept dimming; left
        // untouched it needs no write and tells nothing, full disk or not.
        screen = openBrightness();
        QVERIFY(screen);
        // The disk is still full here. An untouched slider must leave without writing, so no
        // notice or HUD appears on the panel.
        QCOMPARE(screen->slider()->value(), 640);
        PERSON_TAP(screen->topView()->backButton());
        QTRY_VERIFY(!panel->topViewController());
        QVERIFY(!platform::ProgressHUD::HUDForView(panel));
    }
};

QTEST_MAIN(TestSettingsFullDisk)
#include "tst_settingsfulldisk.moc"
