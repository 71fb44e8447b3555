#pragma once

#include "common/VEXOScreenMakers.h"
#include "library/VEXODownloadCell.h"
#include "library/VEXODownloadComicDTO.h"
#include "model/VEXODownloadChapterDTO.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadComicInfoDTO.h"
#include "platform/TableView.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}
class VEXODatabaseManager;
class VEXODownloadDetailView;
class VEXODownloadManager;
class VEXODownloadReloadThrottle;

// Told by the download detail panel that it has swiped itself out; the
// opener removes it. Told too when the reader started, paused or deleted
// chapters in the panel, so that what lies behind it shows them as they are.
class VEXODownloadDetailViewDelegate {
public:
    virtual ~VEXODownloadDetailViewDelegate() = default;
    virtual void removeDownloadDetailView(VEXODownloadDetailView* detailView) = 0;
    virtual void downloadDetailViewDidChangeChapters(VEXODownloadDetailView* detailView) { Q_UNUSED(detailView); }
};

// One comic of the download screen chapter by chapter, laid over the root
// screen (view tag 300001): the cover, name, author and totals, and the
// chapters with their states. In unfinished mode (the "正在下载" tab) it
// starts and pauses chapters, one or all, and follows the engine's
// progress; in finished mode (the "下载完成" tab) it reads chapters and
// sorts them. Both delete chapters in edit mode and open the comic's page
// over a dimming mask. A swipe to the right closes it.
class VEXODownloadDetailView : public QWidget,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public VEXODownloadCellDelegate,
                               public VEXOComicHomePageViewDelegate {
    Q_OBJECT
    // The download engine looks for this on the panel it finds at tag
    // 300001 before it posts the panel's progress notifications.
    Q_PROPERTY(bool isFinshDownloadMode READ isFinshDownloadMode)
public:
    static constexpr int kBackgroundTag = 62220201;
    static constexpr int kTopBandTag = 62220202;
    static constexpr int kCoverFrameTag = 62220203;
    static constexpr int kAuthorCaptionTag = 62220204;
    static constexpr int kViewComicTag = 62220205;
    static constexpr int kChapterBandTag = 62220206;
    static constexpr int kChapterBandTitleTag = 62220207;
    static constexpr int kSortTag = 62220208;
    static constexpr int kRowHeight = 45;

    // The panel with no comic yet; the opener sets the comic, the tag, the
    // delegate and the orientation, and lays it on the root view.
    explicit VEXODownloadDetailView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXODownloadDetailView() override;

    // Not owned.
    VEXODownloadDetailViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXODownloadDetailViewDelegate* delegate) { m_delegate = delegate; }

    // Shows the comic with the chapters of the opener's tab; `finished`
    // chooses the mode. A panel that is open takes another comic the same
    // way; edit mode and the finished order stay.
    void setComic(const VEXODownloadComicInfoDTO& comic, const QList<VEXODownloadChapterInfoDTO>& chapters,
        bool finished);
    void downloadDetailToOrientation(int orientation);
    int orientation() const { return m_downloadDetailToOrientation; }
    // The totals line, the buttons' pictures and the table.
    void refresh();

    // VEXODownloadCellDelegate: a row's button.
    void optionEvent(int event, const VEXODownloadChapterDTO& chapter) override;
    // VEXOComicHomePageViewDelegate: the comic page opened from the panel
    // slid itself out.
    void removeComicHomePage(QWidget* comicHomePage) override;

    // platform::TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    // Swipes the panel out to the right; the delegate is told at the end.
    void swipeOut();

    bool isFinshDownloadMode() const { return m_isFinshDownloadMode; }
    bool isEditMode() const { return m_isEditMode; }
    bool isSortASC() const { return m_isSortASC; }
    bool isAllStart() const { return m_isAllStart; }
    QString comicId() const { return m_downloadComicInfoDTO.comicId(); }
    // The rows on show, in display order.
    QList<VEXODownloadChapterDTO> shownRows() const { return m_sortDownloadChapterDTOList; }
    QList<VEXODownloadChapterInfoDTO> chapterRecords() const { return m_downloadChapterList; }
    VEXODownloadComicDTO headerRecord() const { return m_downloadComicDTO; }
    platform::TableView* chapterListTableView() const { return m_chapterListTableView; }
    platform::Label* comicNameLabel() const { return m_comicName; }
    platform::Label* comicInfoLabel() const { return m_comicInfo; }
    platform::Label* authorNameLabel() const { return m_authorName; }
    platform::ImageButton* editBtn() const { return m_editBtn; }
    platform::ImageButton* allChapterBeginDownloadBtn() const { return m_allChapterBeginDownloadBtn; }
    platform::ImageButton* viewComicBtn() const { return m_viewComicBtn; }
    platform::ImageButton* sortBtn() const { return m_sortBtn; }
    // How often the chapters were taken again after progress notifications.
    int progressReloadCount() const { return m_progressReloadCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadComic();
    void getDownloadChapterInfo();
    void sortDownloadInfoByDownloadStatus();
    void sortDownloadInfoByChapterIndex();
    void showHeaderTexts();
    // The header record's chapter count, pages and kilobytes: those of the
    // rows on show, so that the totals line follows the list.
    void setHeaderTotals();
    void showTotals();
    // The delegate hears that chapters were started, paused or deleted here.
    void tellChaptersChanged();
    void layoutForOrientation();
    void editBtnClick();
    void sortBtnClick();
    void allChapterDownloadOrSuspend();
    // The comic's page, once the network has answered.
    void readComic();
    void showComicPage();
    void closeComicPage();
    void openReader(const VEXODownloadChapterDTO& chapter);
    void deleteDownloadChapterBlock(const VEXODownloadChapterDTO& chapter);
    void downloadUpdate(const QVariantMap& userInfo);
    void applyProgress();
    // After progress: the totals, the start/pause-all picture and only the
    // rows whose figures changed (the whole table when chapters came, went
    // or moved).
    void showProgress();
    void showAllButton();
    void observeProgress(bool on);
    int indexOfChapter(const QString& chapterId) const;

    platform::TableView* m_chapterListTableView = nullptr;
    platform::RemoteImageView* m_comicCoverImage = nullptr;
    platform::Label* m_comicName = nullptr;
    platform::Label* m_comicInfo = nullptr;
    platform::Label* m_authorName = nullptr;
    platform::ImageButton* m_editBtn = nullptr;
    platform::ImageButton* m_allChapterBeginDownloadBtn = nullptr;
    bool m_isSortASC = true;
    bool m_isEditMode = false;
    bool m_isAllStart = false;
    QList<VEXODownloadChapterInfoDTO> m_downloadChapterList;
    QList<VEXODownloadChapterDTO> m_downloadChapterDTOList;
    QList<VEXODownloadChapterDTO> m_sortDownloadChapterDTOList;
    VEXODownloadComicDTO m_downloadComicDTO;
    VEXODownloadComicInfoDTO m_downloadComicInfoDTO;
    VEXODatabaseManager* m_dbM = nullptr;
    VEXODownloadManager* m_dlm = nullptr;
    VEXODownloadDetailViewDelegate* m_delegate = nullptr;
    bool m_isFinshDownloadMode = false;
    int m_downloadDetailToOrientation = 1;

    platform::ImageView* m_background = nullptr;
    platform::ImageView* m_topBand = nullptr;
    platform::ImageView* m_coverFrame = nullptr;
    platform::Label* m_authorCaption = nullptr;
    platform::ImageButton* m_viewComicBtn = nullptr;
    platform::ImageView* m_chapterBand = nullptr;
    platform::ImageButton* m_sortBtn = nullptr;
    QPointer<QWidget> m_comicPage;
    QPointer<QWidget> m_mask;
    bool m_appeared = false;
    bool m_leaving = false;
    bool m_observing = false;
    VEXODownloadReloadThrottle* m_throttle = nullptr;
    QSet<QString> m_pendingChapterIds;
    int m_progressReloadCount = 0;
    // The rows the table was last filled with, and the start/pause-all
    // button's picture.
    QList<VEXODownloadChapterDTO> m_tableRows;
    QString m_allButtonPicture;
    // One face for the rows' "pages/size" column.
    int m_figureFontSize = 16;
};
