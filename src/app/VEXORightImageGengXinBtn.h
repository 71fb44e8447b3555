#pragma once

#include "model/VEXOBookShelf.h"

#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
}

class VEXORightImageGengXinBtnDelegate {
public:
    virtual ~VEXORightImageGengXinBtnDelegate() = default;
    virtual void touchBtnImage(const VEXOBookShelf& bookShelf) = 0;
};

// One updated-comic button of the root screen's update strip: the comic's
// cover with a badge that marks the update. A tap reports its shelf record.
class VEXORightImageGengXinBtn : public QWidget {
    Q_OBJECT
public:
    explicit VEXORightImageGengXinBtn(const QRect& frame, QWidget* parent = nullptr);

    const VEXOBookShelf& bookShelf() const { return m_bookShelf; }
    // Holds the record, places the badge and the cover button for the
    // current size and loads the record's cover.
    void setBookShelf(const VEXOBookShelf& bookShelf);

    platform::ImageButton* imageBtn() const { return m_imageBtn; }
    platform::ImageView* gengxinImage() const { return m_gengxinImage; }
    // The address of the cover last asked for.
    QString coverUrl() const { return m_coverUrl; }

    VEXORightImageGengXinBtnDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VEXORightImageGengXinBtnDelegate* delegate) { m_delegate = delegate; }

    void btnClick();

private:
    void loadCover(const QString& url);

    platform::ImageView* m_background = nullptr;
    platform::ImageButton* m_imageBtn = nullptr;
    platform::ImageView* m_gengxinImage = nullptr;
    VEXOBookShelf m_bookShelf;
    QString m_coverUrl;
    quint64 m_coverTicket = 0;
    VEXORightImageGengXinBtnDelegate* m_delegate = nullptr;
};
