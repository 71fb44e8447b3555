#pragma once

#include "catalogue/VEXOCoverTile.h"
#include "model/VEXORecommentDTO.h"
#include "platform/DelegatePointer.h"

// Told that a home tile was tapped.
class VEXORecommentCellDelegate {
public:
    virtual ~VEXORecommentCellDelegate() = default;
    virtual void touchImageView(const VEXORecommentDTO& recommentDTO) = 0;
};

// One comic of the home screen's tiles (three a row). Its cover button,
// name and mark carry the tags 250, 251 and 252.
class VEXORecommentCell : public VEXOCoverTile {
    Q_OBJECT
public:
    static constexpr int kCoverButtonTag = 250;
    static constexpr int kNameTag = 251;
    static constexpr int kMarkTag = 252;

    explicit VEXORecommentCell(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(VEXORecommentCellDelegate* delegate) { m_delegate.reset(delegate); }
    VEXORecommentCellDelegate* delegate() const { return m_delegate.get(); }

    void setRecommentDTO(const VEXORecommentDTO& recommentDTO) { showRecord(recommentDTO); }
    // The cover button's action: tells the delegate, when the tile has a
    // record.
    void recommentBtnClick();

protected:
    void coverTapped() override { recommentBtnClick(); }

private:
    platform::DelegatePointer<VEXORecommentCellDelegate> m_delegate;
};
