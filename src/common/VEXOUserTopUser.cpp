/*
 * Builds the two-button title bar, forwarding each button's clicks to whatever delegate is set at
 * that moment, and lays out the buttons and the title from the bar's current size.
 */
#include "common/VEXOUserTopUser.h"

#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

VEXOUserTopUser::VEXOUserTopUser(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_backButton = makeButton(QStringLiteral("关闭"));
    // The delegate is read at tap time, so one set after construction is used, and with none set a
    // tap does nothing.
    connect(m_backButton, &QAbstractButton::clicked, this, [this] {
        if (VEXOUserTopUserDelegate* d = m_delegate.get())
            d->backLastpage();
    });
    m_cancelButton = makeButton(QStringLiteral("注册"));
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] {
        if (VEXOUserTopUserDelegate* d = m_delegate.get())
            d->cancelExecute();
    });
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->hide();
    // Lays out once for the constructor's frame; after resizing the bar, the owner calls
    // userTopRefreshFrame itself.
    userTopRefreshFrame();
}

VEXOUserTopUser::~VEXOUserTopUser() = default;

platform::ImageButton* VEXOUserTopUser::makeButton(const QString& title)
{
    // Both buttons get the same look and differ only in their titles; the pressed background
    // applies to the highlighted state.
    auto* button = new platform::ImageButton(this);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setFont(platform::Fonts::helveticaBold(15));
    button->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    button->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed.png"),
        platform::ImageButton::State::Highlighted);
    return button;
}

void VEXOUserTopUser::userTopRefreshFrame()
{
    // Centres the 31-high buttons vertically with integer division: a bar 44 high gives y = 6, one
    // 50 high gives y = 9.
    const int y = (height() - 31) / 2;
    m_backButton->setGeometry(10, y, 54, 31);
    // The right button sits 10 from the right edge: its left edge is 64 from it, and it is 54
    // wide.
    m_cancelButton->setGeometry(width() - 64, y, 54, 31);
    // 50 high, or the bar's height when the bar is lower.
    m_titleLabel->setGeometry(64, 0, width() - 108, qMin(50, height()));
}
