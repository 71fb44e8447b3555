#pragma once

#include "model/VEXOBookShelf.h"

#include <QWidget>

class QLabel;
class QPushButton;
class VEXORightImageGengXinBtn;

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

    QPushButton* imageBtn() const { return m_imageBtn; }
    QLabel* gengxinImage() const { return m_gengxinImage; }
    // The address of the cover last asked for.
    QString coverUrl() const { return m_coverUrl; }

    VEXORightImageGengXinBtnDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VEXORightImageGengXinBtnDelegate* delegate) { m_delegate = delegate; }

    void btnClick();

private:
    void loadCover(const QString& url);

    QLabel* m_background = nullptr;
    QPushButton* m_imageBtn = nullptr;
    QLabel* m_gengxinImage = nullptr;
    VEXOBookShelf m_bookShelf;
    QString m_coverUrl;
    VEXORightImageGengXinBtnDelegate* m_delegate = nullptr;
};
