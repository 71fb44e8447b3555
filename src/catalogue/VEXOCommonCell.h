#pragma once

#include "catalogue/VEXOCoverTile.h"
#include "platform/DelegatePointer.h"

// Told that a grid item was tapped, with the record it shows.
class VEXOCommonCellDelegate {
public:
    virtual ~VEXOCommonCellDelegate() = default;
    virtual void executeDown(QWidget* control, const VEXOSortDTO& sortDTO) = 0;
};

// One comic of the category grid (three a row).
class VEXOCommonCell : public VEXOCoverTile {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 142.4;
    static constexpr qreal kHeight = 177.65;

    explicit VEXOCommonCell(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(VEXOCommonCellDelegate* delegate) { m_delegate.reset(delegate); }
    VEXOCommonCellDelegate* delegate() const { return m_delegate.get(); }

    // Shows the record and remembers it for the tap.
    void setclick(const VEXOSortDTO& comic) { showRecord(comic); }
    // The cover button's action: tells the delegate, when the item has a
    // record.
    void execute();

protected:
    void coverTapped() override { execute(); }

private:
    platform::DelegatePointer<VEXOCommonCellDelegate> m_delegate;
};
