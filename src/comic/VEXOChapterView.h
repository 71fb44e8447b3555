#pragma once

#include "model/VEXODownloadChapterDTO.h"
#include "platform/AlertView.h"
#include "platform/TableView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}
class VEXOComicHomePageView;

// The lower part of the comic page: a 35-point header with "作品章节", the
// download-all button (which turns into pause-all when nothing is left to
// start) and the sort button, above the table of the page's chapter rows.
// It shows the page's rows and hands every action to the page.
class VEXOChapterView : public QWidget,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderImageTag = 622501;
    static constexpr int kSortButtonTag = 622502;
    static constexpr int kTitleTag = 622503;
    static constexpr int kRowHeight = 45;

    explicit VEXOChapterView(VEXOComicHomePageView* page, QWidget* parent = nullptr);
    ~VEXOChapterView() override;

    // Lays the header and the table out for the orientation (1 and 2
    // portrait) inside the list's own frame, then redraws.
    void chapterViewToOrientation(int orientation);
    // Sorts the page's rows again and redraws; the page calls it after every
    // change of its rows.
    void updateDate();
    // The page's rows changed in their download state only: the rows that
    // differ from those shown take the change, and only those drawn are
    // drawn again.
    void updateChangedRows();
    // How many rows were set up for drawing (tests follow the cost of a
    // refresh with it).
    int rowsSetUpCount() const { return m_rowsSetUpCount; }
    void sortChapter();
    // Kilobytes that the download of all chapters would fetch: the rows it
    // would queue that are not yet fully downloaded.
    qint64 getAllDownloadImageSize() const;
    // The download-all button: the size question (then the page's
    // allComicBeginDownload) while something is left to start, naming the
    // chapters it leaves out; else the page's allComicSuspendDownload at
    // once, or, with nothing to pause, why the missing chapters do not
    // come.
    void downLoadAllBook();
    // Reverses the order.
    void chapterSortUp();

    // The row operations, handed to the page.
    void readCurrentChapter(const VEXODownloadChapterDTO& row);
    void downLoadCurrentCapter(const VEXODownloadChapterDTO& row);
    void suspendDownloadCurrentChapter(const VEXODownloadChapterDTO& row);

    const QList<VEXODownloadChapterDTO>& chapterArray() const { return m_chapterArray; }
    int chapterOrientation() const { return m_chapterOrientation; }
    bool ascending() const { return m_ascending; }
    int is_vip() const { return m_is_vip; }
    platform::TableView* chapterViewTable() const { return m_chapterViewTable; }
    platform::ImageButton* allDownOrAllCancelButton() const { return m_allDownOrAllCancelButton; }
    platform::ImageButton* sortButton() const { return m_sortButton; }
    // "comicinfo" or "comicinfo_notdown".
    QString allButtonImageName() const { return m_allButtonImage; }
    // The size question's text for a number of kilobytes.
    static QString sizeQuestion(qint64 kilobytes);
    // The answer instead of the question when the chapters do not fit in
    // the free space (less the room kept for the app's records).
    static QString spaceShortage(qint64 kilobytes, qint64 freeBytes);
    static QString sizeText(double megabytes);

    // Table
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    // The size question: 0 "确定" starts the download of all chapters.
    void alertView(platform::AlertView* alertView, int buttonIndex) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutHeader();
    void setAllButtonImage(const QString& name);

    QPointer<VEXOComicHomePageView> m_page;
    platform::TableView* m_chapterViewTable = nullptr;
    platform::ImageView* m_headerImage = nullptr;
    platform::ImageButton* m_allDownOrAllCancelButton = nullptr;
    platform::ImageButton* m_sortButton = nullptr;
    platform::Label* m_titleLabel = nullptr;
    QList<VEXODownloadChapterDTO> m_chapterArray;
    QString m_allButtonImage;
    bool m_ascending = true;
    int m_is_vip = 0;
    int m_chapterOrientation = 1;
    int m_rowsSetUpCount = 0;
};
