#pragma once

#include "library/VEXODownloadComicDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}
class SProgressView;

// What a row of the download screen asks of its screen. The option codes:
// 0 start (the comic is paused), 1 pause (downloading), 2 pause (waiting),
// 3 read (finished).
enum VEXOComicDownloadOption : int {
    VEXOComicDownloadOptionStart = 0,
    VEXOComicDownloadOptionPause = 1,
    VEXOComicDownloadOptionPauseWaiting = 2,
    VEXOComicDownloadOptionRead = 3,
};

class VEXOComicDownloadCellDelegate {
public:
    virtual ~VEXOComicDownloadCellDelegate() = default;
    virtual void deleteComicItem(const VEXODownloadComicDTO& comic) = 0;
    virtual void optionEvent(int option, const VEXODownloadComicDTO& comic) = 0;
};

// A comic of the download screen: its cover with the option button over it
// (whose picture tells the comic's state), its name, the counts line, a
// thin progress bar and the state text (unfinished tab only), and in edit
// mode a delete button. The row keeps the option code of the state it
// shows; a tap sends that code.
class VEXOComicDownloadCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kNoOption = -1;

    explicit VEXOComicDownloadCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Not owned; the screen that fills the row.
    VEXOComicDownloadCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXOComicDownloadCellDelegate* delegate) { m_delegate = delegate; }
    VEXODownloadComicDTO downloadComicDTO() const { return m_downloadComicDTO; }
    void setDownloadComicDTO(const VEXODownloadComicDTO& comic) { m_downloadComicDTO = comic; }
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on) { m_isEdit = on; }
    bool isFinshDownloadMode() const { return m_isFinshDownloadMode; }
    void setIsFinshDownloadMode(bool on) { m_isFinshDownloadMode = on; }

    // Shows separator picture 1, 2 or 3 and hides the other two.
    void showSpaceImageView(int which);
    platform::ImageView* spaceImageView1() const { return m_spaceImageView1; }
    platform::ImageView* spaceImageView2() const { return m_spaceImageView2; }
    platform::ImageView* spaceImageView3() const { return m_spaceImageView3; }

    // Fills the row from its record and the two flags.
    void updateComicData();

    // The option code a tap on the option button sends (kNoOption when the
    // button is hidden).
    int optionCode() const { return m_optionCode; }
    QString optionImageName() const { return m_optionImageName; }

    platform::RemoteImageView* imageBtn() const { return m_imageBtn; }
    platform::ImageButton* optionBtn() const { return m_optionBtn; }
    platform::ImageButton* deleteBtn() const { return m_deleteBtn; }
    platform::Label* comicName() const { return m_comicName; }
    platform::Label* comicInfo() const { return m_comicInfo; }
    platform::Label* downloadPercent() const { return m_downloadPercent; }
    SProgressView* sprogressView() const { return m_sprogressView; }

protected:
    void layoutSubviews() override;

private:
    QRectF nameFrame() const;
    void optionBtnClick();
    void deleteComic();

    platform::RemoteImageView* m_imageBtn = nullptr;
    platform::ImageButton* m_optionBtn = nullptr;
    platform::ImageButton* m_deleteBtn = nullptr;
    platform::Label* m_comicName = nullptr;
    platform::Label* m_comicInfo = nullptr;
    platform::Label* m_downloadPercent = nullptr;
    bool m_isEdit = false;
    bool m_isFinshDownloadMode = false;
    VEXODownloadComicDTO m_downloadComicDTO;
    SProgressView* m_sprogressView = nullptr;
    VEXOComicDownloadCellDelegate* m_delegate = nullptr;
    platform::ImageView* m_spaceImageView1 = nullptr;
    platform::ImageView* m_spaceImageView2 = nullptr;
    platform::ImageView* m_spaceImageView3 = nullptr;
    platform::ImageView* m_imageBack = nullptr;
    int m_optionCode = kNoOption;
    QString m_optionImageName;
};
