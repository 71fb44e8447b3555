/*
 * Exercises the theme strip opened from dock button 110: its layout with and without wallpapers,
 * how a theme or a picked picture becomes the root view's background, how picked files are stored
 * as a wallpaper plus a thumbnail, deletion, where the file picker opens, and refusal of files
 * that are not pictures. Before each slot, init builds a fresh window and root controller, clears
 * the background string, sets the open count to 2, removes both wallpaper folders and selects
 * landscape. Afterwards cleanup taps away alerts, deletes the window and flushes deferred deletes.
 * Source pictures are generated during the run into m_pictures, and WriterHold stalls the shared
 * DiskWriter so a slot can look at the moment before a choice is stored.
 */
#include "account/VEXOThemeSkin.h"
#include "account/VEXOZiDingYiThemeView.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/RemoteImageLoader.h"
#include "platform/ScrollView.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "store/VEXOPersistenceManager.h"
#include "platform/DiskWriter.h"
#include "support/LocalHttpServer.h"
#include "support/Person.h"
#include "support/TestHome.h"
#include "support/WriterHold.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// m_home lives for the whole run, while m_window and m_root are replaced in every slot.
class TestThemeSkin : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<platform::TabletWindow> m_window;
    // The source pictures live here, outside the wallpaper folders, so a pick always has to copy
    // and convert rather than find the file already in place.
    QTemporaryDir m_pictures;
    // Set to null in cleanup once the window is gone, so no slot can reach a root left over from
    // an earlier slot.
    VEXORootViewController* m_root = nullptr;

    // Taps dock button 110 the way a person would, and returns null when the tap cannot land.
    // Callers therefore QVERIFY the result before use.
    VEXOThemeSkin* openStrip()
    {
        if (!person::tap(m_root->dockView()->button(110)))
            return nullptr;
        return m_root->themeSkin();
    }

    // Writes a solid picture of colour (30, 120, 200) in the format implied by the name's suffix,
    // and returns an empty path if saving fails. aCameraPhotoBecomesTheBackground looks for this
    // same colour on screen.
    QString picture(const QString& name, const QSize& size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = m_pictures.filePath(name);
        return image.save(path) ? path : QString();
    }

    // Picks the file in the strip's picker the way a reader does: its name
    // typed into the dialog's file field, then its open button.
    void pickWithDialog(VEXOThemeSkin* strip, const QString& path)
    {
        PERSON_TAP(strip->addButton());
        QFileDialog* dialog = strip->pickView();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Requires Qt's own dialog rather than a native one, since the findChild lookups of
        // fileNameEdit and the button box only work on Qt's widgets.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // The directory is set first, so only the bare file name needs typing and it resolves
        // against that folder.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        field->setText(QFileInfo(path).fileName());
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        QVERIFY(open);
        // The Open button turns on only after the dialog has taken in the typed name, which is why
        // this waits with QTRY rather than checking once.
        QTRY_VERIFY(open->isEnabled());
        PERSON_TAP(open);
    }

    // Lists files only, sorted by name, so subfolders never count. A folder that does not exist
    // gives an empty list.
    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        QVERIFY(m_pictures.isValid());
    }

    void init()
    {
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
        // With an empty background string the root shows bigone.jpg, as aChoiceShowsOnceStored
        // checks before any tap.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setBackgroundString(QString());
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(2);
        // Both wallpaper folders are removed so that each slot's counts and file lists start from
        // zero.
        QDir(VEXOUtility::getUserWallPapersDirectory()).removeRecursively();
        QDir(VEXOUtility::getUserWallPapersDirectoryTem()).removeRecursively();
        m_window = std::make_unique<platform::TabletWindow>();
        m_root = new VEXORootViewController;
        m_window->setRootView(m_root);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Closes any alert a slot left open, such as the refusal alert, through its first button
        // before the window is deleted.
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            PERSON_TAP(alert->button(0));
        m_window.reset();
        m_root = nullptr;
        // Deletes widgets queued by deleteLater now, so they are gone before init builds the next
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void withoutWallpapersTheAddButtonFollowsTheThemes()
    {
        VEXOThemeSkin* strip = openStrip();
        QVERIFY(strip);
        QCOMPARE(strip->wallpaperCount(), 0);
        // Themes sit every 190 pixels from x 30, giving 30, 220, 410 and 600. The add button then
        // takes the fifth position, 30 + 190 * 4 = 790.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(strip->themeButton(i)->geometry(), QRect(30 + 190 * i, 15, 160, 120));
        QCOMPARE(strip->addButton()->geometry(), QRect(790, 15, 160, 120));
        QCOMPARE(strip->scrollView()->contentSize(), QSizeF(1026, 100));
        // A thumbnail's tap makes its theme the background.
        PERSON_TAP(strip->themeButton(1));
        // Indices start at 0, so button 1 is the second theme and shows bigtwo.jpg.
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigtwo.jpg"));
    }

    // A choice is stored off the main thread and shown once stored: the
    // background does not change before; of two choices made meanwhile the
    // last is shown and stored, and the same theme tapped twice is one
    // choice.
    void aChoiceShowsOnceStored()
    {
        VEXOThemeSkin* strip = openStrip();
        QVERIFY(strip);
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        {
            // While slowDisk lives, stores are held back. The taps choose theme two and then theme
            // three twice, and the background must stay bigone.jpg throughout.
            testsupport::WriterHold slowDisk;
            PERSON_TAP(strip->themeButton(1));
            PERSON_TAP(strip->themeButton(2));
            PERSON_TAP(strip->themeButton(2));
            // The 100 ms wait lets queued events run, so the unchanged background is not just a
            // matter of checking too soon.
            QTest::qWait(100);
            QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        }
        // Once the hold ends, only the last choice, three, may be shown.
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigthree.jpg"));
        QVERIFY(platform::DiskWriter::shared().flush());
        // After the flush, loadAppStatus reads the stored copy rather than the in-memory status,
        // proving that "three" reached the disk.
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("three"));
        // A second wait confirms that the earlier choice, two, does not land later and replace
        // three.
        QTest::qWait(100);
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigthree.jpg"));
    }

    void aPickedPictureBecomesTheBackgroundAndStays()
    {
        VEXOThemeSkin* strip = openStrip();
        // The 300 by 900 picture is far from 4:3, so the 1024 by 768 result proves the picture is
        // stretched, not fitted.
        const QString path = picture(QStringLiteral("tall.jpg"), QSize(300, 900));
        QSignalSpy added(strip, &VEXOThemeSkin::wallpaperAdded);
        pickWithDialog(strip, path);
        QVERIFY(added.wait(5000));
        const QString fileName = added.first().first().toString();
        QVERIFY(fileName.endsWith(QStringLiteral(".png")));

        // Stretched to both sizes, whatever the picture's shape.
        const QString wallpaper = VEXOUtility::getUserWallPapersDirectory() + fileName;
        const QString thumb = VEXOUtility::getUserWallPapersDirectoryTem() + fileName;
        QCOMPARE(QImageReader(wallpaper).size(), QSize(1024, 768));
        QCOMPARE(QImageReader(thumb).size(), QSize(160, 120));
        // QImageReader::format inspects the file's content, so this proves PNG encoding even
        // though the source was a .jpg.
        QCOMPARE(QImageReader(wallpaper).format(), QByteArray("png"));

        // Applied at once, laid out in slot 4.
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), fileName);
        QTRY_COMPARE(m_root->backgroundPicture(), wallpaper);
        QCOMPARE(strip->wallpaperCount(), 1);
        QCOMPARE(strip->wallpaperTile(0)->imageName(), fileName);
        // The tile sits in the fifth position, and the add button moves one step on, from 790 to
        // 980. The content width grows from 1026 to 1170.
        QCOMPARE(strip->wallpaperTile(0)->geometry(), QRect(785, 10, 170, 130));
        QCOMPARE(strip->addButton()->geometry(), QRect(980, 15, 160, 120));
        QCOMPARE(strip->scrollView()->contentSize(), QSizeF(1170, 100));

        // A new strip (a restart) lists it again.
        VEXOThemeSkin again(QRect(0, 0, 1024, 150));
        again.updateSkinView(nullptr);
        QCOMPARE(again.wallpaperCount(), 1);
        QCOMPARE(again.wallpaperTile(0)->imageName(), fileName);
        QVERIFY(!again.wallpaperTile(0)->image().isNull());

        // Choosing a theme and then the tile brings the wallpaper back.
        PERSON_TAP(strip->themeButton(3));
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigfour.jpg"));
        PERSON_TAP(strip->wallpaperTile(0)->imageView());
        QTRY_COMPARE(m_root->backgroundPicture(), wallpaper);
    }

    // A camera's photo (4000 by 3000) picked after the app has shown a
    // picture from the site (as every start does with the home's covers)
    // becomes what the screen shows, stretched to it, in both orientations.
    void aCameraPhotoBecomesTheBackground()
    {
        testsupport::LocalHttpServer site;
        QImage cover(120, 160, QImage::Format_RGB32);
        cover.fill(Qt::red);
        QByteArray coverBytes;
        QBuffer coverBuffer(&coverBytes);
        QVERIFY(coverBuffer.open(QIODevice::WriteOnly) && cover.save(&coverBuffer, "PNG"));
        site.serveCanned(QStringLiteral("/cover.png"), coverBytes, 200, "image/png");
        QImage shownCover;
        // The shared loader's callback writes into shownCover by reference, with this test object
        // as context. The photo is picked only after a remote image has arrived.
        platform::RemoteImageLoader::shared()->load(
            site.url(QStringLiteral("/cover.png")), this, [&](const QImage& image) { shownCover = image; });
        QTRY_VERIFY_WITH_TIMEOUT(!shownCover.isNull(), 10000);

        VEXOThemeSkin* strip = openStrip();
        const QString path = picture(QStringLiteral("photo.jpg"), QSize(4000, 3000));
        QSignalSpy added(strip, &VEXOThemeSkin::wallpaperAdded);
        QSignalSpy refused(strip, &VEXOThemeSkin::wallpaperRefused);
        pickWithDialog(strip, path);
        // Waits up to 20 s for either signal, since converting a 4000 by 3000 photo takes time,
        // then fails with a clear message if it was refused.
        QTRY_VERIFY_WITH_TIMEOUT(!added.isEmpty() || !refused.isEmpty(), 20000);
        QVERIFY2(refused.isEmpty(), "the photo was refused");
        const QString wallpaper = VEXOUtility::getUserWallPapersDirectory() + added.first().first().toString();
        QCOMPARE(QImageReader(wallpaper).size(), QSize(1024, 768));
        QTRY_COMPARE(m_root->backgroundPicture(), wallpaper);

        // What the screen shows, beside the dock and the content panel, in
        // both orientations: the photo's blue.
        PERSON_TAP_AT(platform::viewWithTag(m_root, VEXORootViewController::kMaskButtonTag), QPoint(400, 100));
        QTRY_VERIFY(!strip->isVisible());
        for (int orientation : { platform::Orientation::LandscapeRight, platform::Orientation::Portrait }) {
            platform::DeviceScreen::mainScreen().setOrientation(orientation);
            QTRY_COMPARE(m_root->size(), platform::DeviceScreen::sizeFor(orientation));
            QTest::qWait(1100); // the background's fade
            const QImage shot = m_window->grab().toImage();
            // Checks three points near the top-right, bottom-right and bottom-left corners. Each
            // channel must lie within 12 of (30, 120, 200), so a seen (35, 118, 205) passes while
            // (50, 120, 200) fails.
            for (const QPoint at : { QPoint(shot.width() - 20, 20), QPoint(shot.width() - 20, shot.height() - 20),
                     QPoint(10, shot.height() - 10) }) {
                const QColor seen = shot.pixelColor(at);
                QVERIFY2(qAbs(seen.red() - 30) < 12 && qAbs(seen.green() - 120) < 12 && qAbs(seen.blue() - 200) < 12,
                    qPrintable(QStringLiteral("%1 at %2,%3 in orientation %4")
                                   .arg(seen.name())
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(orientation)));
            }
        }
    }

    void twoPicturesInOneMomentKeepBoth()
    {
        VEXOThemeSkin* strip = openStrip();
        const QString path = picture(QStringLiteral("a.png"), QSize(800, 600));
        QSignalSpy added(strip, &VEXOThemeSkin::wallpaperAdded);
        // The same path is picked twice with no wait between. Both picks must give a wallpaper
        // under distinct names, with two files in each folder.
        strip->imagePickerControllerDidFinishPicking(path);
        strip->imagePickerControllerDidFinishPicking(path);
        QTRY_COMPARE(added.size(), 2);
        QVERIFY(added.at(0).first() != added.at(1).first());
        QCOMPARE(files(VEXOUtility::getUserWallPapersDirectoryTem()).size(), 2);
        QCOMPARE(files(VEXOUtility::getUserWallPapersDirectory()).size(), 2);
        QCOMPARE(strip->wallpaperCount(), 2);
    }

    void deletingTheWallpaperInUseReturnsToThemeOne()
    {
        VEXOThemeSkin* strip = openStrip();
        QSignalSpy added(strip, &VEXOThemeSkin::wallpaperAdded);
        strip->imagePickerControllerDidFinishPicking(picture(QStringLiteral("b.png"), QSize(640, 480)));
        QVERIFY(added.wait(5000));
        strip->imagePickerControllerDidFinishPicking(picture(QStringLiteral("c.png"), QSize(640, 480)));
        QVERIFY(added.wait(5000));
        // The second picture added is the one in use, as the background string confirms.
        const QString inUse = added.at(1).first().toString();
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), inUse);
        QCOMPARE(strip->wallpaperCount(), 2);

        // Deleting the other one leaves the background.
        VEXOZiDingYiThemeView* other = strip->wallpaperTile(0)->imageName() == inUse ? strip->wallpaperTile(1)
                                                                                    : strip->wallpaperTile(0);
        const QString otherName = other->imageName();
        PERSON_TAP(other->deleteButton());
        QCOMPARE(strip->wallpaperCount(), 1);
        QVERIFY(!QFile::exists(VEXOUtility::getUserWallPapersDirectory() + otherName));
        QVERIFY(!QFile::exists(VEXOUtility::getUserWallPapersDirectoryTem() + otherName));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), inUse);

        // Deleting the wallpaper in use falls back to "one" and bigone.jpg, and the add button
        // returns to x 790.
        PERSON_TAP(strip->wallpaperTile(0)->deleteButton());
        QCOMPARE(strip->wallpaperCount(), 0);
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString(), QStringLiteral("one"));
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QVERIFY(files(VEXOUtility::getUserWallPapersDirectory()).isEmpty());
        QCOMPARE(strip->addButton()->geometry().x(), 790);
    }

    // The picker opens where a person keeps pictures (the home folder when
    // there is no pictures folder), never where the program was started,
    // in either orientation.
    void thePickerOpensAmongThePictures_data()
    {
        QTest::addColumn<bool>("picturesFolder");
        QTest::addColumn<bool>("portrait");
        QTest::newRow("pictures folder, landscape") << true << false;
        QTest::newRow("pictures folder, portrait") << true << true;
        QTest::newRow("no pictures folder, portrait") << false << true;
    }

    void thePickerOpensAmongThePictures()
    {
        QFETCH(bool, picturesFolder);
        QFETCH(bool, portrait);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The picture goes into a Pictures subfolder, or straight into home when the row has no
        // pictures folder.
        const QString where = picturesFolder ? home.filePath(QStringLiteral("Pictures")) : home.path();
        QVERIFY(QDir().mkpath(where));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(QDir(where).filePath(QStringLiteral("beach.png"))));
        // A desktop whose home is that folder, without folder settings.
        const QByteArray previousHome = qgetenv("HOME");
        const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // XDG_CONFIG_HOME is pointed at an empty folder so no folder settings exist, and the
        // pictures location depends on HOME alone.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        if (portrait)
            platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::Portrait);

        VEXOThemeSkin* strip = openStrip();
        // In portrait the add button lies past the screen's edge: the strip
        // is pushed along first.
        bool tapped = strip
            && (!portrait || person::swipe(strip->scrollView(), strip->scrollView(), QPoint(700, 60), QPoint(300, 60)));
        tapped = tapped && person::tap(strip->addButton());
        // The environment is restored before any QVERIFY can return early, so a failure cannot
        // leave the temporary HOME in place for later slots. A variable that had no value before
        // is unset rather than set empty.
        qputenv("HOME", previousHome);
        qputenv("XDG_CONFIG_HOME", previousConfig);
        if (previousConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(tapped);
        QFileDialog* dialog = strip->pickView();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Both sides are canonicalised, so symlinks in the temporary path still compare equal.
        QCOMPARE(dialog->directory().canonicalPath(), QDir(where).canonicalPath());

        // The picture there is listed.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list);
        // The dialog's model fills asynchronously, so this waits until exactly one row, beach.png,
        // is listed.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
        QCOMPARE(list->model()->index(0, 0, list->rootIndex()).data().toString(), QStringLiteral("beach.png"));

        const QPointer<QFileDialog> shown = dialog;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        PERSON_TAP(buttons->button(QDialogButtonBox::Cancel));
        // The QPointer becomes null if the dialog was deleted, so either deletion or hiding counts
        // as closed.
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    void aFileThatIsNoPictureIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("this is not a picture");
        QTest::newRow("empty") << QByteArray();
        // The length 16 is passed explicitly so the embedded zero bytes are kept instead of ending
        // the literal.
        QTest::newRow("broken png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }

    void aFileThatIsNoPictureIsRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_pictures.filePath(QStringLiteral("bad.png"));
        QFile file(path);
        // Truncate matters because every row reuses bad.png, and bytes from a longer earlier row
        // must not remain.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        VEXOThemeSkin* strip = openStrip();
        QSignalSpy refused(strip, &VEXOThemeSkin::wallpaperRefused);
        // Calls the picker's completion directly, skipping the dialog, so only the reading and
        // refusal path runs.
        strip->imagePickerControllerDidFinishPicking(path);
        QVERIFY(refused.wait(5000));
        // Exactly one alert with that title is expected; cleanup closes it.
        QCOMPARE(platform::AlertView::visibleAlerts().size(), 1);
        QCOMPARE(platform::AlertView::visibleAlerts().first()->title(), QStringLiteral("温馨提醒"));
        QVERIFY(files(VEXOUtility::getUserWallPapersDirectory()).isEmpty());
        QVERIFY(files(VEXOUtility::getUserWallPapersDirectoryTem()).isEmpty());
        QCOMPARE(strip->wallpaperCount(), 0);
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString() != QStringLiteral("bad.png"));
    }
};

// Supplies main() and the application object. The .moc include is required for the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestThemeSkin)
#include "tst_themeskin.moc"
