#pragma once

#include "model/VEXODownloadChapterDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageButton;
class ImageView;
class Label;
}

// What a chapter row of the download detail panel asks of the panel. The
// events: 0 start (paused chapter), 1 pause (downloading), 2 read
// (finished), 3 delete (edit mode). A waiting chapter's button sends none.
enum VEXODownloadCellEvent : int {
    VEXODownloadCellEventStart = 0,
    VEXODownloadCellEventPause = 1,
    VEXODownloadCellEventRead = 2,
    VEXODownloadCellEventDelete = 3,
};

class VEXODownloadCellDelegate {
public:
    virtual ~VEXODownloadCellDelegate() = default;
    virtual void optionEvent(int event, const VEXODownloadChapterDTO& chapter) = 0;
};

// A chapter of the download detail panel: its name, "pages/size", its state
// ("n%", "等待中", "暂停"; nothing once finished) and one button whose
// picture follows the state, or the delete button in edit mode. The row
// keeps the event of the state it shows; a tap sends that event.
class VEXODownloadCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kNoEvent = -1;

    explicit VEXODownloadCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Not owned; the panel.
    VEXODownloadCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXODownloadCellDelegate* delegate) { m_delegate = delegate; }
    VEXODownloadChapterDTO downloadChapterDTO() const { return m_downloadChapterDTO; }
    void setDownloadChapterDTO(const VEXODownloadChapterDTO& chapter) { m_downloadChapterDTO = chapter; }
    bool isDeleteChapterItem() const { return m_isDeleteChapterItem; }
    void setIsDeleteChapterItem(bool on) { m_isDeleteChapterItem = on; }
    int downloadDetailCellOrientation() const { return m_downloadDetailCellOrientation; }
    void setDownloadDetailCellOrientation(int orientation) { m_downloadDetailCellOrientation = orientation; }

    // The face of the "pages/size" column, the panel's for all its rows.
    static constexpr int kFigureFontSize = 16;
    static constexpr int kSmallestFigureFontSize = 10;
    static constexpr int kFigureColumnWidth = 80;
    int figureFontSize() const { return m_figureFontSize; }
    void setFigureFontSize(int size) { m_figureFontSize = size; }
    // The largest face (at most 16) in which every row's "pages/size" fits
    // the column.
    static int figureFontSize(const QList<VEXODownloadChapterDTO>& rows);
    static QString figuresOf(const VEXODownloadChapterDTO& chapter);

    // Lays the row out and fills it from its record, mode and orientation.
    void updateChapterData();

    int optionEventCode() const { return m_optionEvent; }
    QString optionImageName() const { return m_optionImageName; }
    platform::Label* chapterName() const { return m_chapterName; }
    platform::Label* chapterInfo() const { return m_chapterInfo; }
    platform::Label* downloadState() const { return m_downloadState; }
    platform::ImageButton* optionBtn() const { return m_optionBtn; }
    platform::ImageView* spaceImageView() const { return m_spaceImageView; }

protected:
    void layoutSubviews() override;

private:
    void optionBtnClick();

    platform::Label* m_chapterName = nullptr;
    platform::Label* m_chapterInfo = nullptr;
    platform::Label* m_downloadState = nullptr;
    platform::ImageButton* m_optionBtn = nullptr;
    VEXODownloadChapterDTO m_downloadChapterDTO;
    VEXODownloadCellDelegate* m_delegate = nullptr;
    bool m_isDeleteChapterItem = false;
    platform::ImageView* m_spaceImageView = nullptr;
    int m_downloadDetailCellOrientation = 1;
    int m_figureFontSize = kFigureFontSize;
    int m_optionEvent = kNoEvent;
    QString m_optionImageName;
};
