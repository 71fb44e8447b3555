/*
 * Builds a sideways-scrolling strip of theme tiles and handles adding and deleting the user's own
 * wallpapers. Each rebuild() clears the scroll content and lays out, left to right in 190-point
 * slots from x = 30, the four built-in thumbnails, one tile per PNG in the thumbnail folder, and
 * the add button. Taps on thumbnails and tiles come back through the two view delegate interfaces
 * and go on to the root screen's delegate. Adding a wallpaper opens a file dialog, then runs a
 * worker thread that scales and writes the picture and its thumbnail, then makes a queued call on
 * the main thread that reports the outcome. While that work runs, m_pending holds the reserved
 * name.
 */
#include "account/VEXOThemeSkin.h"

#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "platform/AppLanguage.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/ScrollView.h"
#include "platform/ViewTag.h"
#include "platform/WholeFile.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOAppStatus.h"
#include "store/VEXOPersistenceManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace {

// Slot i starts at x = 30 + 190·i. Each white frame is 170 wide from x − 5, so neighbouring frames
// are 20 apart.
constexpr int kSlotStart = 30;
constexpr int kSlotWidth = 190;

// Encodes into memory first so the file is written by one writeWholeFile call. An empty path or a
// failed encode returns false and touches no file.
bool writePng(const QImage& image, const QString& path)
{
    if (path.isEmpty())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    return platform::writeWholeFile(path, png);
}

// Where a person keeps pictures: the desktop's pictures folder, else the
// home folder (never the folder the program was started from).
QString picturesFolder()
{
    // The list may hold several folders, some empty or absent; the first one that exists wins.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation)) {
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

// Each name is both the thumbnail image's base name and the value handed to the delegate; position
// i matches the tag 100000 + i.
QStringList VEXOThemeSkin::themeArray()
{
    return { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four") };
}

QStringList VEXOThemeSkin::wallpaperFileNames()
{
    const QString folder = VEXOUtility::getUserWallPapersDirectoryTem();
    // A missing folder gives no tiles, so the strip shows only the built-ins and the add button.
    if (folder.isEmpty() || !QDir(folder).exists())
        return {};
    return QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
}

// Only the background and the empty scroll view are made here; the tiles first appear when
// updateSkinView or themeSkinToOrientation rebuilds.
VEXOThemeSkin::VEXOThemeSkin(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_background = new platform::ImageView(this);
    m_background->setImageNamed(QStringLiteral("skinbackground.png"));
    platform::setTag(m_background, 1000300);
    m_background->setGeometry(0, 0, width(), height());

    m_scrollView = new platform::ScrollView(this);
    m_scrollView->setGeometry(0, 0, width(), height() - 5);
    m_scrollView->setPagingEnabled(false);
}

void VEXOThemeSkin::updateSkinView(VEXOThemeSkinDelegate* rootViewController)
{
    // A null argument keeps the delegate set before, so the strip still rebuilds for the old root
    // screen.
    if (rootViewController)
        m_delegate = rootViewController;
    rebuild();
}

void VEXOThemeSkin::themeSkinToOrientation(int orientation)
{
    Q_UNUSED(orientation);
    rebuild();
}

void VEXOThemeSkin::rebuild()
{
    // Sizes are redone because the strip may have been resized since it was built.
    m_background->setGeometry(0, 0, width(), height());
    m_scrollView->setGeometry(0, 0, width(), height() - 5);

    // The old views may be in the middle of their own tap: they go later.
    QWidget* content = m_scrollView->contentView();
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // The lists point at widgets that are about to go, so they are emptied before the new views
    // are made.
    m_themeViews.clear();
    m_tiles.clear();
    m_imageArray.clear();
    m_addButton = nullptr;

    const QStringList wallpapers = wallpaperFileNames();
    const int n = int(wallpapers.size());
    const QStringList themes = themeArray();
    for (int i = 0; i < themes.size(); ++i) {
        // For example, i = 2 gives x = 410: the frame spans 405 to 575 and the 160×120 thumbnail
        // sits 5 inside it.
        const int x = kSlotStart + kSlotWidth * i;
        auto* frame = new QWidget(content);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, Qt::white);
        frame->setPalette(pal);
        frame->setGeometry(x - 5, 10, 170, 130);
        frame->show();

        auto* thumb = new VEXOThemeImageView(content);
        thumb->setGeometry(x, 15, 160, 120);
        // The tag is read back in themeImage to find the theme name.
        platform::setTag(thumb, 100000 + i);
        thumb->setDelegate(this);
        thumb->setImageNamed(themes.at(i) + QStringLiteral(".png"));
        thumb->show();
        m_themeViews.append(thumb);
        m_imageArray.append(themes.at(i));
    }

    const QString thumbFolder = VEXOUtility::getUserWallPapersDirectoryTem();
    for (int j = 0; j < n; ++j) {
        // Wallpaper j takes slot 4 + j, after the built-ins; j = 0 gives x = 790.
        const int x = kSlotStart + kSlotWidth * (4 + j);
        auto* tile = new VEXOZiDingYiThemeView(QRect(x - 5, 10, 170, 130), content);
        platform::setTag(tile, 200000 + j);
        tile->setDelegate(this);
        // Only the small thumbnail is ever read here.
        tile->setImage(QPixmap(thumbFolder + wallpapers.at(j)));
        tile->setImageName(wallpapers.at(j));
        tile->show();
        m_tiles.append(tile);
    }

    m_addButton = new platform::ImageButton(content);
    m_addButton->setBackgroundImageNamed(QStringLiteral("addskinimageview.png"));
    // The add button takes the slot after the last wallpaper; with no wallpapers it lands at x =
    // 790.
    m_addButton->setGeometry(kSlotStart + kSlotWidth * (4 + n), 15, 160, 120);
    connect(m_addButton, &QAbstractButton::clicked, this, &VEXOThemeSkin::addBtnClic);
    m_addButton->show();

    // The strip spans n + 5 slots, but its width is at least 1026. With n = 0, span is 950, so the
    // width is 1026; with n = 2, span is 1330, so the width is 1360.
    const int span = kSlotWidth * (n + 5);
    m_scrollView->setContentSize(QSizeF(span <= 1024 ? 1026 : span + 30, 100));
}

void VEXOThemeSkin::themeImage(VEXOThemeImageView* view)
{
    // A view whose tag falls outside the built-in range, or a strip with no delegate, does
    // nothing.
    const int index = platform::tag(view) - 100000;
    if (index < 0 || index >= m_imageArray.size() || !m_delegate)
        return;
    m_delegate->respaceImageView(m_imageArray.at(index));
}

void VEXOThemeSkin::replaceThemeBackGround(VEXOZiDingYiThemeView* view)
{
    if (m_delegate && view && !view->imageName().isEmpty())
        m_delegate->respaceZiDingYiImageView(view->imageName());
}

void VEXOThemeSkin::deleteImage(VEXOZiDingYiThemeView* view)
{
    if (!view)
        return;
    const QString name = view->imageName();
    // Only plain names inside the two wallpaper folders are removed.
    if (VEXOPersistenceManager::isValidPathId(name)) {
        // Both the full picture and its thumbnail are removed, each only when it exists as a file.
        const QString picture = VEXOUtility::getUserWallPapersDirectory() + name;
        const QString thumb = VEXOUtility::getUserWallPapersDirectoryTem() + name;
        if (VEXOUtility::isFile(picture))
            VEXOUtility::deleteDir(picture);
        if (VEXOUtility::isFile(thumb))
            VEXOUtility::deleteDir(thumb);
    }
    // This comparison runs even when nothing was removed; when the deleted name was the background
    // in use, the root screen falls back.
    if (name == VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString() && m_delegate)
        m_delegate->updateBackground();
    // The calling tile is only hidden and deleted later, so it is still alive when this call
    // returns into it.
    rebuild();
}

void VEXOThemeSkin::addBtnClic()
{
    // Only one picker at a time: the pointer goes null when the dialog closes and deletes itself.
    if (m_pickView) {
        m_pickView->raise();
        return;
    }
    auto* picker = new QFileDialog(window(), QStringLiteral("选择图片"));
    picker->setOption(QFileDialog::DontUseNativeDialog, true);
    platform::AppLanguage::useAppDates(picker);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    picker->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    picker->setDirectory(picturesFolder());
    picker->setAttribute(Qt::WA_DeleteOnClose, true);
    // fileSelected fires only on accept; cancelling just closes the dialog and changes nothing
    // here.
    connect(picker, &QFileDialog::fileSelected, this, &VEXOThemeSkin::imagePickerControllerDidFinishPicking);
    m_pickView = picker;
    // open() returns at once; the choice arrives later through fileSelected.
    picker->open();
}

QString VEXOThemeSkin::newWallpaperName() const
{
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"));
    // Two pictures in the same moment keep both: the second gets a counter.
    QString name = base;
    // A name is free only if it is not pending and exists in neither folder. If the base is taken,
    // " 2" is tried next, then " 3", and so on.
    for (int counter = 2; m_pending.contains(name)
         || VEXOUtility::isFile(VEXOPersistenceManager::themeWallpapersTmp(name))
         || VEXOUtility::isFile(VEXOPersistenceManager::themeWallpapers(name));
         ++counter)
        name = base + QStringLiteral(" %1").arg(counter);
    return name;
}

void VEXOThemeSkin::imagePickerControllerDidFinishPicking(const QString& path)
{
    const QString name = newWallpaperName();
    const QString picturePath = VEXOPersistenceManager::themeWallpapers(name);
    const QString thumbPath = VEXOPersistenceManager::themeWallpapersTmp(name);
    // Both folders are made before the worker writes into them.
    VEXOUtility::createDir(VEXOUtility::getUserWallPapersDirectory());
    VEXOUtility::createDir(VEXOUtility::getUserWallPapersDirectoryTem());
    // Reserving the name now means a second pick in the same millisecond gets another name.
    m_pending.insert(name);

    // The strip may be destroyed before the worker ends; the guarded pointer then drops the
    // result.
    QPointer<VEXOThemeSkin> self = this;
    // The lambda captures only copied strings and the guarded pointer; the worker touches no
    // widget.
    QThread* worker = QThread::create([path, picturePath, thumbPath, name, self] {
        // Read straight at the wallpaper's size: a camera's photo is tens of
        // megapixels, and read whole it may pass the image reader's memory
        // limit, which is one for the whole app (a JPEG is decoded smaller
        // at once).
        QImageReader reader(path);
        const QSize wallpaperSize(1024, 768);
        reader.setScaledSize(wallpaperSize);
        const QImage picked = reader.read();
        PickOutcome outcome = PickOutcome::Unreadable;
        // A null or empty decode counts as unreadable, so the user is asked to pick another
        // picture.
        if (!picked.isNull() && !picked.size().isEmpty()) {
            const QImage picture = VEXOUtility::scaleToSize(wallpaperSize, picked);
            // The thumbnail is made from the 1024×768 picture, not from the original file.
            const QImage thumb = VEXOUtility::scaleToSize(QSize(160, 120), picture);
            // A picture that reads well but cannot be written (a full disk)
            // is no reason to try another picture.
            outcome = writePng(picture, picturePath) && writePng(thumb, thumbPath) ? PickOutcome::Written
                                                                                    : PickOutcome::NotKept;
            // A half-written pair is removed so that no thumbnail is listed without its picture.
            if (outcome != PickOutcome::Written) {
                QFile::remove(picturePath);
                QFile::remove(thumbPath);
            }
        }
        // The call is posted to the application object so pickFinished runs on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, name, outcome] {
                if (self)
                    self->pickFinished(name, outcome);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once the work has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void VEXOThemeSkin::pickFinished(const QString& name, PickOutcome outcome)
{
    // The reservation ends whatever the outcome.
    m_pending.remove(name);
    if (outcome == PickOutcome::Unreadable) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("这张图片无法使用，请换一张图片"), QStringLiteral("温馨提醒"), nullptr);
        emit wallpaperRefused();
        return;
    }
    if (outcome == PickOutcome::NotKept) {
        // Told as a theme that could not be kept, over the root screen the
        // strip lies on.
        QWidget* over = parentWidget() ? parentWidget() : this;
        VEXOSaveFailure::show(over, QStringLiteral("背景未能保存"), QStringLiteral("背景保存失败，请稍后重试"));
        emit wallpaperRefused();
        return;
    }
    // The strip is rebuilt first so the new tile exists. The delegate then gets the name plus
    // ".png", matching the file names the thumbnail folder lists.
    rebuild();
    const QString fileName = name + QStringLiteral(".png");
    if (m_delegate)
        m_delegate->respaceZiDingYiImageView(fileName);
    emit wallpaperAdded(fileName);
}
