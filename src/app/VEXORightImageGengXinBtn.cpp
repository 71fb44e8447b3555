/*
 * Shows one comic's cover as a tappable button over a fixed background picture, with an update
 * badge near its top right. setBookShelf keeps the record, places the badge and the button from
 * the widget's current size, and starts the cover fetch through the shared remote image loader.
 * The ticket the loader returns lets a later record cancel a fetch still on its way. A tap hands
 * the kept record to the delegate, if one is set.
 */
#include "app/VEXORightImageGengXinBtn.h"

#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/RemoteImageLoader.h"

#include <QUrl>

VEXORightImageGengXinBtn::VEXORightImageGengXinBtn(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_background = new platform::ImageView(this);
    m_background->setImageNamed(QStringLiteral("rootgengxinbackground.png"));
    m_background->setGeometry(0, 0, width(), height());

    m_imageBtn = new platform::ImageButton(this);
    connect(m_imageBtn, &QAbstractButton::clicked, this, [this] { btnClick(); });

    m_gengxinImage = new platform::ImageView(this);
    m_gengxinImage->setImageNamed(QStringLiteral("gengxin1.png"));
}

void VEXORightImageGengXinBtn::setBookShelf(const VEXOBookShelf& bookShelf)
{
    m_bookShelf = bookShelf;
    // The badge is 40 by 40, placed 43.3 from the right edge and rounded: for a width of 91 that
    // is x 48, y 5.
    m_gengxinImage->setGeometry(qRound(width() - 43.3), qRound(4.8), 40, 40);
    // The button is inset 9 on every side: a 91 by 114 widget gives a 73 by 96 button.
    m_imageBtn->setGeometry(9, 9, width() - 18, height() - 18);
    loadCover(bookShelf.coverUrl());
}

void VEXORightImageGengXinBtn::loadCover(const QString& url)
{
    // The cover as the button's background, without a placeholder; a newer
    // record replaces a cover still on its way.
    auto* loader = platform::RemoteImageLoader::shared();
    // A ticket of 0 means no fetch is pending, so there is nothing to cancel.
    if (m_coverTicket)
        loader->cancel(m_coverTicket);
    m_coverTicket = 0;
    m_coverUrl = url;
    // The old cover is cleared at once, so it does not linger under the new record while the new
    // one loads or when no fetch starts.
    m_imageBtn->setBackgroundImage(QPixmap());
    const QUrl address(url);
    // An address the loader cannot fetch leaves the button blank, with no ticket held.
    if (!platform::RemoteImageLoader::isFetchable(address))
        return;
    m_coverTicket = loader->load(address, this, [this](const QImage& image) {
        // The ticket is cleared first, so a later loadCover does not cancel a finished fetch. A
        // null image keeps the button blank.
        m_coverTicket = 0;
        if (!image.isNull())
            m_imageBtn->setBackgroundImage(QPixmap::fromImage(image));
    });
}

void VEXORightImageGengXinBtn::btnClick()
{
    // Without a delegate the tap does nothing.
    if (m_delegate)
        m_delegate->touchBtnImage(m_bookShelf);
}
