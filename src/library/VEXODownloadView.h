#pragma once

#include "common/VEXOFatherView.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadComicDTO.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadLabelButton.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadComicInfoDTO.h"
#include "platform/TableView.h"

#include <QList>
#include <QPointer>
#include <QSet>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}
class VEXODatabaseManager;
class VEXODownloadManager;
class VEXODownloadProgressView;
class VEXODownloadReloadThrottle;

// The download screen (dock entry 106): the comics with downloads, one row
// per comic, on two tabs, "正在下载" (unfinished chapters) and "下载完成"
// (finished ones, under a header that shows how full the device is). Rows
// start, pause or read their comic; edit mode deletes a comic's downloads of
// the tab; the unfinished tab starts or pauses everything at once. A tap on
// a row opens the comic's download detail panel over the root screen.
//
// The screen keeps copies of what the store holds and rebuilds them from
// the store when it is shown again and while downloads run, at most a few
// times a second and only while it is on show; progress fills again only
// the rows whose figures changed.
class VEXODownloadView : public VEXOFatherView,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public VEXODownloadLabelButtonDelegate,
                         public VEXOComicDownloadCellDelegate,
                         public VEXODownloadDetailViewDelegate {
    Q_OBJECT
public:
    static constexpr int kDownloadingTabTag = 3000;
    static constexpr int kFinishedTabTag = 3001;
    static constexpr int kTabSelectionTag = 3002;
    static constexpr int kEditButtonTag = 280;
    static constexpr int kAllButtonTag = 281;
    static constexpr int kPlaceholderFirstLabelTag = 6000;
    static constexpr int kPlaceholderSecondLabelTag = 6001;
    static constexpr int kPlaceholderImageTag = 60002;
    static constexpr int kRowHeight = 159;
    static constexpr int kStorageHeaderHeight = 50;

    // Built on the finished tab, edit mode off, observing the engine and
    // loaded from the store.
    explicit VEXODownloadView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXODownloadView() override;

    // Rebuilds every list from the store, the rows' states from the
    // engine, and redraws.
    void initDownload();
    // Tab titles, the start/pause-all button and the table.
    void refresh();
    // Leaves edit mode (the caller redraws).
    void refresheditButton();
    void downloadToOrientation(int orientation);
    int orientation() const { return m_downloadToOrientation; }

    // VEXODownloadLabelButtonDelegate: a tab.
    void downloadBtnTouch(VEXODownloadLabelButton* label, int labelTag) override;
    // VEXOComicDownloadCellDelegate
    void deleteComicItem(const VEXODownloadComicDTO& comic) override;
    void optionEvent(int option, const VEXODownloadComicDTO& comic) override;
    // VEXODownloadDetailViewDelegate: the panel swiped itself out; the
    // reader changed chapters in it (the rows behind it follow).
    void removeDownloadDetailView(VEXODownloadDetailView* detailView) override;
    void downloadDetailViewDidChangeChapters(VEXODownloadDetailView* detailView) override;

    // platform::TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(platform::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(platform::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    // What the screen shows, for the root screen's walk and for tests.
    bool isFinshDownloadMode() const { return m_isFinshDownloadMode; }
    bool isEdit() const { return m_isEdit; }
    bool isAllStart() const { return m_isAllStart; }
    platform::TableView* downloadTableView() const { return m_downloadTableView; }
    VEXODownloadLabelButton* tabLabel(int tag) const;
    platform::ImageButton* editButton() const { return m_editButton; }
    platform::ImageButton* allButton() const { return m_allButton; }
    // The rows of the tab on show.
    QList<VEXODownloadComicDTO> shownRows() const;
    QList<VEXODownloadComicDTO> downloadingRows() const { return m_sortDownloadingComicDTOList; }
    QList<VEXODownloadComicDTO> finishedRows() const { return m_downloadCompletedComicDTOList; }
    VEXODownloadDetailView* detailView() const { return m_detailView; }
    // How often the lists were rebuilt from the store.
    int reloadCount() const { return m_reloadCount; }

    // A figure of the storage header: the caption and the size in
    // gigabytes above 1024 megabytes, else in megabytes.
    static QString storageText(const QString& caption, double megabytes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void editComicItemBtnClick();
    void comicDownloadOrSuspend();
    void deletecomic(const VEXODownloadComicDTO& comic);
    // Progress or a change of the lists (a chapter finished, failed, was
    // deleted or paused): the lists are read again from the store.
    void downloadUpdate();
    // Progress of the chapter of `userInfo`: only its row is read again.
    void chapterProgress(const QVariantMap& userInfo);
    // The lists again from the store and the engine (counted in
    // reloadCount()); the caller shows them.
    void loadFromStore();
    // The unfinished chapters that moved since the last reload, each read
    // again on its own into the lists; false (nothing changed) when one is
    // no longer where the lists have it, which needs loadFromStore().
    bool takeChapterProgress();
    // After progress: the lists again, and on the screen only what changed.
    void followEngine();
    // The tab titles and the start/pause-all button.
    void showCounts();
    // The storage header's figures (finished tab).
    void showStorage();
    // Each unfinished row's state from its chapters' engine states, then
    // the rows on show.
    void deriveDownloadingStates();
    void sortDownloadInfoByDownloadStatus();
    bool isAllStartNow() const;
    int downloadingChapterTotal() const;
    int finishedChapterTotal() const;
    void layoutTable();
    void closeDetailView(bool reload);
    QRect detailFrame(bool opening) const;
    platform::TableViewCell* placeholderCell(platform::TableView* tableView);
    // The comic's index in the tab's comic list, or -1.
    int indexOfComic(const QList<VEXODownloadComicInfoDTO>& comics, const QString& comicId) const;

    platform::TableView* m_downloadTableView = nullptr;
    QList<VEXODownloadLabelButton*> m_downloadBtnArray;
    platform::ImageView* m_tabSelection = nullptr;
    platform::ImageButton* m_editButton = nullptr;
    platform::ImageButton* m_allButton = nullptr;
    int m_currInteger = 0;
    QList<VEXODownloadComicInfoDTO> m_downloadingComicList;
    QList<VEXODownloadComicInfoDTO> m_downloadCompleteComicList;
    QList<QList<VEXODownloadChapterInfoDTO>> m_downloadingChapterList;
    QList<QList<VEXODownloadChapterInfoDTO>> m_downloadCompleteChapterList;
    QList<VEXODownloadComicDTO> m_downloadingComicDTOList;
    QList<VEXODownloadComicDTO> m_sortDownloadingComicDTOList;
    QList<VEXODownloadComicDTO> m_downloadCompletedComicDTOList;
    bool m_isFinshDownloadMode = true;
    bool m_isEdit = false;
    bool m_isAllStart = false;
    VEXODownloadManager* m_dlm = nullptr;
    VEXODatabaseManager* m_dbM = nullptr;
    int m_downloadToOrientation = 1;

    QPointer<VEXODownloadDetailView> m_detailView;
    VEXODownloadReloadThrottle* m_throttle = nullptr;
    bool m_staleWhileHidden = false;
    int m_reloadCount = 0;
    // Since the last reload: the chapters whose progress moved, and whether
    // the lists changed otherwise.
    QSet<QString> m_movedChapterIds;
    bool m_listsChanged = false;
    // The rows the table was last filled with.
    QList<VEXODownloadComicDTO> m_tableRows;
    QPointer<VEXODownloadProgressView> m_storageBar;
    QPointer<platform::Label> m_storageLabels[3];
};
