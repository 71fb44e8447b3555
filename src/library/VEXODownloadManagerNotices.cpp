/*
 * Turns the download engine's events into status-bar notices and posted notifications. Each event
 * goes to the download list. Through postProgress it also goes to the comic home page and to the
 * unfinished-download detail view, but only while openView finds that view among the root view's
 * direct children. tellEnd consumes the front of m_queue, so the Ending it receives must describe
 * that front chapter. It ends by posting the new active count.
 */
#include "library/VEXODownloadManager.h"

#include "common/VEXOViewTags.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"

#include <QDebug>

// What the download engine tells the screens: the queue's count, a chapter's end, its items' progress, and the
// open views that hear of them.
namespace {

// Keys of the info map postProgress builds; kTypePage and kTypeTucao are the only values its type
// key takes.
const QString kUpdateComicId = QStringLiteral("DownloadUpdateComicId");
const QString kUpdateChapterId = QStringLiteral("DownloadUpdateChapterId");
const QString kUpdateType = QStringLiteral("DownloadUpdateType");
const QString kTypePage = QStringLiteral("DownloadUpdateTypeDownloadPage");
const QString kTypeTucao = QStringLiteral("DownloadUpdateTypeDownloadTucao");

// The Download* names are posted unconditionally, while the Detail* and ComicHomePageView* names
// are posted only while the matching view is open.
const QString kDownloadUpdate = QStringLiteral("DownloadUpdateNotification");
const QString kDownloadFinish = QStringLiteral("DownloadFinishNotification");
const QString kDownloadFail = QStringLiteral("DownloadFailNotification");
const QString kDownloadCountChange = QStringLiteral("DownloadCountChangeNotification");
const QString kDetailUpdate = QStringLiteral("DownloadDetailUpdateNotification");
const QString kDetailFinish = QStringLiteral("DownloadDetailFinishNotification");
const QString kDetailFail = QStringLiteral("DownloadDetailFailNotification");
const QString kComicPageUpdate = QStringLiteral("ComicHomePageViewUpdateNotification");
const QString kComicPageFail = QStringLiteral("ComicHomePageViewFailNotification");

} // namespace

// Notifications -----------------------------------------------------------------

void VEXODownloadManager::postDownloadCountChangeNotification()
{
    // The count comes from activeQueue, so chapters whose end is done but not yet told are left
    // out; the number travels as a string.
    platform::NotificationCenter::defaultCenter().postNotification(kDownloadCountChange, this,
        { { QStringLiteral("DownloadCount"), QString::number(activeQueue().size()) } });
}

void VEXODownloadManager::tellEnd(const Ending& ending)
{
    // The queue must not be empty here, and the head is removed before any notice goes out, so the
    // status and count seen by listeners already exclude it.
    const VEXODownloadChapterInfoDTO head = m_queue.takeFirst();
    const QString name = head.chapterName();
    switch (ending.end) {
    case HeadEnd::PageListFailed:
        // The boolean marks the notice as a failure; only the Finished case passes false.
        emit statusBarNotice(QStringLiteral("'%1'下载失败，取得章节信息失败!").arg(name), true);
        postProgress(kDownloadFail, head, {});
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, {});
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, {});
        break;
    case HeadEnd::Finished:
        emit statusBarNotice(QStringLiteral("'%1'下载完成!").arg(name), false);
        postProgress(kDownloadFinish, head, {});
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, {});
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFinish, head, {});
        break;
    case HeadEnd::PageFailed:
        emit statusBarNotice(QStringLiteral("'%1'下载失败，下载漫画失败!").arg(name), true);
        postProgress(kDownloadFail, head, kTypePage);
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, kTypePage);
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, kTypePage);
        break;
    // A comment-list failure reaches the download list only, never the open views.
    case HeadEnd::TucaoFailed:
        emit statusBarNotice(QStringLiteral("'%1'下载失败，下载吐槽信息失败!").arg(name), true);
        postProgress(kDownloadFail, head, kTypeTucao);
        break;
    case HeadEnd::DiskFull: {
        qWarning() << "download: the disk is full; every queued chapter is paused";
        emit statusBarNotice(QStringLiteral("'%1'下载暂停，存储空间不足!").arg(name), true);
        emit diskFull(QStringLiteral("存储空间不足，下载已暂停。请清理出空间后重新开始下载。"));
        // pageFailure is set when the failing report named a page; without it the type is empty
        // and postProgress leaves the type key out.
        const QString type = ending.pageFailure ? kTypePage : QString();
        postProgress(kDownloadFail, head, type);
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, type);
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, type);
        break;
    }
    }
    // Runs after every case, so the count reflects the head just taken.
    postDownloadCountChangeNotification();
}

void VEXODownloadManager::downloadPageTaskFinish(const VEXODownloadTaskReport& report)
{
    postProgress(kDownloadUpdate, report.chapter, kTypePage);
    if (isComicHomePageOpen())
        postProgress(kComicPageUpdate, report.chapter, kTypePage);
    if (isDownloadDetailOpenUnfinished())
        postProgress(kDetailUpdate, report.chapter, kTypePage);
}

void VEXODownloadManager::downloadTucaoTaskFinish(const VEXODownloadTaskReport& report)
{
    postProgress(kDownloadUpdate, report.chapter, kTypeTucao);
    if (isComicHomePageOpen())
        postProgress(kComicPageUpdate, report.chapter, kTypeTucao);
    if (isDownloadDetailOpenUnfinished())
        postProgress(kDetailUpdate, report.chapter, kTypeTucao);
}

void VEXODownloadManager::postProgress(const QString& name, const VEXODownloadChapterInfoDTO& chapter,
    const QString& type)
{
    // For comic c1, chapter ch9 and kTypePage the map holds three entries; with an empty type only
    // the two ids.
    QVariantMap info { { kUpdateComicId, chapter.comicId() }, { kUpdateChapterId, chapter.chapterId() } };
    if (!type.isEmpty())
        info.insert(kUpdateType, type);
    platform::NotificationCenter::defaultCenter().postNotification(name, this, info);
}

// Asked for every stored item. Both views are laid on the root view itself,
// so its own children are looked at, not the whole view tree.
QWidget* VEXODownloadManager::openView(int tag) const
{
    if (!m_rootView)
        return nullptr;
    // Only direct children are searched and the first widget with the tag is returned; non-widget
    // children fail qobject_cast and are skipped.
    for (QObject* child : m_rootView->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && platform::tag(view) == tag)
            return view;
    }
    return nullptr;
}

bool VEXODownloadManager::isComicHomePageOpen() const
{
    QWidget* view = openView(VEXOViewTag::kComicPage);
    // A tag match alone is not enough: the widget must also inherit the named class, checked by
    // name through Qt's meta-object.
    return view && view->inherits("VEXOComicHomePageView");
}

bool VEXODownloadManager::isDownloadDetailOpenUnfinished() const
{
    QWidget* view = openView(VEXOViewTag::kDownloadDetail);
    // A detail view in finished-download mode gets no progress; a missing property converts to
    // false and so counts as unfinished.
    return view && view->inherits("VEXODownloadDetailView") && !view->property("isFinshDownloadMode").toBool();
}
