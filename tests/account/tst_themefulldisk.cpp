// The choice of background on a full disk: the home lies on a small file
// system filled to its last byte. A theme or a wallpaper whose choice
// cannot be stored is told with the failure mark, and the background shown
// stays the one the next start shows; with room again the same tap takes.

#include "account/VEXOThemeSkin.h"
#include "account/VEXOZiDingYiThemeView.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/DiskWriter.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"
#include "platform/TabletWindow.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "store/VEXOPersistenceManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"
#include "support/WriterHold.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kNotKept = QStringLiteral("存储空间不足，背景未能保存");

} // namespace

class TestThemeFullDisk : public QObject {
    Q_OBJECT
    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<platform::TabletWindow> m_window;
    VEXORootViewController* m_root = nullptr;

    static QString storedBackground()
    {
        const std::optional<VEXOAppStatus> stored = VEXOAppGlobalData::loadAppStatus();
        return stored ? stored->backgroundString() : QString();
    }

    // A wallpaper of that name as the theme strip writes one.
    static bool addWallpaper(const QString& fileName)
    {
        QDir().mkpath(VEXOUtility::getUserWallPapersDirectory());
        QDir().mkpath(VEXOUtility::getUserWallPapersDirectoryTem());
        QImage picture(1024, 768, QImage::Format_RGB32);
        picture.fill(QColor(200, 60, 60));
        return picture.save(VEXOUtility::getUserWallPapersDirectory() + fileName, "PNG")
            && picture.scaled(160, 120).save(VEXOUtility::getUserWallPapersDirectoryTem() + fileName, "PNG");
    }

    // The picker of the strip's add button, the picture's whole path typed
    // into its name field and Return, as a person picks one.
    void pickByTypedPath(VEXOThemeSkin* strip, const QString& path)
    {
        PERSON_TAP(strip->addButton());
        QFileDialog* dialog = strip->pickView();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        PERSON_TAP(field);
        person::type(field, path);
        // The list of names the typing opened goes first, as a person's
        // Escape puts it away.
        if (QWidget* popup = QApplication::activePopupWidget())
            person::key(popup, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        const QPointer<QFileDialog> shown = dialog;
        person::key(field, Qt::Key_Return);
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

private slots:
    void initTestCase()
    {
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        platform::setAnimationTimeScale(0);
    }

    void init()
    {
        m_disk.free();
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
        VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        status.setAppOpenCount(2);
        status.setBackgroundString(QStringLiteral("one"));
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().saveAppStatus());
        m_window = std::make_unique<platform::TabletWindow>();
        m_root = new VEXORootViewController;
        m_window->setRootView(m_root);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_disk.free();
        m_window.reset();
        m_root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void choiceThatCannotBeStoredIsToldAndNotShown_data()
    {
        QTest::addColumn<bool>("wallpaper");
        QTest::newRow("a theme") << false;
        QTest::newRow("an own wallpaper") << true;
    }
    void choiceThatCannotBeStoredIsToldAndNotShown()
    {
        QFETCH(bool, wallpaper);
        const QString fileName = QStringLiteral("2026-01-02 03:04:05 006.png");
        QVERIFY(addWallpaper(fileName));
        PERSON_TAP(m_root->dockView()->button(110));
        VEXOThemeSkin* strip = m_root->themeSkin();
        QVERIFY(strip);
        QCOMPARE(strip->wallpaperCount(), 1);
        QWidget* choice = wallpaper ? static_cast<QWidget*>(strip->wallpaperTile(0)->imageView())
                                    : static_cast<QWidget*>(strip->themeButton(2));
        const QString name = wallpaper ? fileName : QStringLiteral("three");
        const QString picture
            = wallpaper ? VEXOUtility::getUserWallPapersDirectory() + fileName : QStringLiteral("bigthree.jpg");
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QVERIFY(m_disk.fill());

        PERSON_TAP(choice);
        QTRY_VERIFY2(testsupport::failureNoticeProblem(m_root, kNotKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_root, kNotKept)));
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), QStringLiteral("one"));
        QCOMPARE(storedBackground(), QStringLiteral("one"));
        testsupport::hideNotice(m_root);

        // Room again: the same tap shows and keeps it.
        QVERIFY(m_disk.free());
        PERSON_TAP(choice);
        QTRY_COMPARE(m_root->backgroundPicture(), picture);
        QVERIFY(!platform::ProgressHUD::HUDForView(m_root));
        QCOMPARE(storedBackground(), name);
    }

    // The wallpaper on show deleted while another choice is on its way to
    // the disk, and that choice then not kept for want of room: the
    // stored choice is still the wallpaper, whose file is gone, so the next
    // start shows theme one; so does the screen, not the deleted picture.
    void aDeletedWallpaperIsNotShownAgainWhenTheNextChoiceFails()
    {
        const QString fileName = QStringLiteral("2026-01-02 03:04:05 007.png");
        QDir(VEXOUtility::getUserWallPapersDirectory()).removeRecursively(); // the cases before left theirs
        QDir(VEXOUtility::getUserWallPapersDirectoryTem()).removeRecursively();
        QVERIFY(addWallpaper(fileName));
        PERSON_TAP(m_root->dockView()->button(110));
        VEXOThemeSkin* strip = m_root->themeSkin();
        QVERIFY(strip);
        QTRY_VERIFY(person::whyNotReachable(strip->wallpaperTile(0)->imageView()).isEmpty());
        PERSON_TAP(strip->wallpaperTile(0)->imageView());
        QTRY_COMPARE(m_root->backgroundPicture(), VEXOUtility::getUserWallPapersDirectory() + fileName);
        QVERIFY(platform::DiskWriter::shared().flush());
        QCOMPARE(storedBackground(), fileName);
        {
            testsupport::WriterHold slowDisk;
            PERSON_TAP(strip->themeButton(2));
            PERSON_TAP(strip->wallpaperTile(0)->deleteButton());
            QCOMPARE(strip->wallpaperCount(), 0);
            QVERIFY(m_disk.fill());
        }
        QTRY_VERIFY2(testsupport::failureNoticeProblem(m_root, kNotKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_root, kNotKept)));
        QCOMPARE(storedBackground(), fileName);
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), QStringLiteral("one"));
    }

    // A picture that reads well but cannot be written for want of room is
    // told as the disk, not as a picture to change for another; nothing of
    // it stays and the background is the one the next start shows. With
    // room again the same picture is taken.
    void aWallpaperThatCannotBeKeptTellsTheDisk()
    {
        QTemporaryDir pictures; // elsewhere than the small disk
        QVERIFY(pictures.isValid());
        const QString path = pictures.filePath(QStringLiteral("holiday.png"));
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        QVERIFY(image.save(path, "PNG"));
        // No wallpaper yet: the add button lies in sight.
        QVERIFY(QDir(VEXOUtility::getUserWallPapersDirectory()).removeRecursively());
        QVERIFY(QDir(VEXOUtility::getUserWallPapersDirectoryTem()).removeRecursively());
        PERSON_TAP(m_root->dockView()->button(110));
        VEXOThemeSkin* strip = m_root->themeSkin();
        QVERIFY(strip);
        QCOMPARE(strip->wallpaperCount(), 0);
        QVERIFY(m_disk.fill());

        QSignalSpy refused(strip, &VEXOThemeSkin::wallpaperRefused);
        pickByTypedPath(strip, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(refused.wait(5000));
        QVERIFY2(testsupport::failureNoticeProblem(m_root, kNotKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_root, kNotKept)));
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty()); // not "这张图片无法使用…"
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QCOMPARE(storedBackground(), QStringLiteral("one"));
        QCOMPARE(strip->wallpaperCount(), 0);
        QVERIFY(QDir(VEXOUtility::getUserWallPapersDirectory()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(VEXOUtility::getUserWallPapersDirectoryTem()).entryList(QDir::Files).isEmpty());
        testsupport::hideNotice(m_root);

        QVERIFY(m_disk.free());
        QSignalSpy added(strip, &VEXOThemeSkin::wallpaperAdded);
        pickByTypedPath(strip, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(added.wait(5000));
        const QString fileName = added.first().first().toString();
        QTRY_COMPARE(m_root->backgroundPicture(), VEXOUtility::getUserWallPapersDirectory() + fileName);
        QCOMPARE(storedBackground(), fileName);
        QCOMPARE(strip->wallpaperCount(), 1);
    }
};

QTEST_MAIN(TestThemeFullDisk)
#include "tst_themefulldisk.moc"
