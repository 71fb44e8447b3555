#pragma once

#include "model/VEXODownloadChapterDTO.h"
#include "platform/TableViewCell.h"

#include <QPointer>
#include <QRect>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}
class VEXOChapterView;

// One row of the comic page's chapter list: the access badge, the chapter's
// name, its pages and size, the download button by the row's download
// state and the read button. The buttons hand the row to the list.
class VEXOChapterCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit VEXOChapterCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~VEXOChapterCell() override;

    // What the list gives the cell each time it hands it out; the cell
    // lays itself out again.
    void setRow(const VEXODownloadChapterDTO& row, int is_vip, int orientation);
    const VEXODownloadChapterDTO& downloadChapterDTO() const { return m_downloadChapterDTO; }
    VEXOChapterView* chapterView() const { return m_chapterView; }
    void setChapterView(VEXOChapterView* chapterView) { m_chapterView = chapterView; }
    int is_vip() const { return m_is_vip; }
    int chapterCellOrientation() const { return m_chapterCellOrientation; }

    // The download button: a download for rows not downloading (0, 3), a
    // stop for rows downloading or waiting (1, 2), nothing when finished.
    void downloadBtnClick();
    void readingBtnClick();

    platform::ImageView* deleyAndBuyImage() const { return m_deleyAndBuyImage; }
    platform::Label* chapterName() const { return m_chapterName; }
    platform::Label* chapterPage() const { return m_chapterPage; }
    platform::ImageButton* downButton() const { return m_downButton; }
    platform::ImageButton* readButton() const { return m_readButton; }
    // The badge picture shown (empty when hidden) and the download button's.
    QString badgeImageName() const { return m_badgeName; }
    QString downloadImageName() const { return m_downloadName; }
    // "%ldP/%.2fM" of the row.
    QString pageCount() const { return m_pageCount; }

    // The frames of the cell's parts for a cell height and orientation, the
    // texts' sizes measured in their fonts.
    struct Frames {
        QRect badge;
        QRect name;
        QRect page;
        QRect downButton;
        QRect readButton;
    };
    static Frames framesFor(const QString& name, const QString& pageText, int orientation, int height);

protected:
    void layoutSubviews() override;

private:
    VEXODownloadChapterDTO m_downloadChapterDTO;
    QPointer<VEXOChapterView> m_chapterView;
    int m_is_vip = 0;
    int m_chapterCellOrientation = 1;
    QString m_pageCount;
    QString m_badgeName;
    QString m_downloadName;
    platform::ImageView* m_deleyAndBuyImage = nullptr;
    platform::Label* m_chapterName = nullptr;
    platform::Label* m_chapterPage = nullptr;
    platform::ImageButton* m_downButton = nullptr;
    platform::ImageButton* m_readButton = nullptr;
};
