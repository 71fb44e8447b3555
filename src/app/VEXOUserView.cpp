#include "app/VEXOUserView.h"

#include "app/VEXOAppGlobalData.h"
#include "app/VEXOAppImages.h"
#include "app/VEXORootViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel* pictureView(const QString& name, QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setScaledContents(true);
    view->setPixmap(vexoImageNamed(name));
    return view;
}

QFont boldFont(int pixelSize)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// The root screen the header lies in.
VEXORootViewController* rootOf(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<VEXORootViewController*>(w))
            return root;
    }
    return nullptr;
}

} // namespace

VEXOUserView::VEXOUserView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_background = pictureView(QStringLiteral("userbackgroundview1.png"), this);
    m_background->setGeometry(0, 0, width(), height());
    m_faceFrame = pictureView(QStringLiteral("userheadbackground.png"), this);
    m_faceFrame->setGeometry(4, 6, 54, 54);

    m_headImageView = new QPushButton(this);
    m_headImageView->setGeometry(6, 8, 50, 50);
    m_headImageView->setFlat(true);
    connect(m_headImageView, &QPushButton::clicked, this, [this] { headViewBtnClick(); });

    m_userName = new QLabel(this);
    m_userName->setTextFormat(Qt::PlainText);
    m_userName->setFont(boldFont(16));
    m_userName->setGeometry(66, 5, 80, 30);

    m_loginButton = new QPushButton(QStringLiteral("求登录"), this);
    platform::setTag(m_loginButton, 707);
    m_loginButton->setGeometry(66, 35, 60, 25);
    m_loginButton->setFont(boldFont(14));
    m_loginButton->setHidden(true);
    connect(m_loginButton, &QPushButton::clicked, this, [this] { btnClick(); });

    m_puTongUser = new QLabel(QStringLiteral("[普通用户]"), this);
    m_puTongUser->setTextFormat(Qt::PlainText);
    m_puTongUser->setFont(boldFont(14));
    m_puTongUser->setStyleSheet(QStringLiteral("color: rgb(148, 148, 148);"));
    m_puTongUser->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_puTongUser->setGeometry(66, 35, 80, 20);
    m_puTongUser->setHidden(true);

    m_vipImageView = new QLabel(this);
    m_vipImageView->setScaledContents(true);
    m_vipImageView->setGeometry(71, 40, 36, 15);
    m_vipImageView->setHidden(true);

    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) { upDateUserBasic(); });
}

VEXOUserView::~VEXOUserView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QString VEXOUserView::vipImageNameFor(const QString& vipUser, int level)
{
    const QString prefix = vipUser == QLatin1String("1") ? QStringLiteral("vip") : QStringLiteral("grayvip");
    const int shown = (level >= 1 && level <= 5) ? level : 6;
    return QStringLiteral("%1%2.png").arg(prefix).arg(shown);
}

void VEXOUserView::upDateUserBasic()
{
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    if (!user.isLogin()) {
        m_loginButton->setHidden(false);
        m_vipImageView->setHidden(true);
        m_puTongUser->setHidden(true);
        m_userName->setText(QStringLiteral("还没登录"));
    } else {
        m_loginButton->setHidden(true);
        if (user.vipUser() == QLatin1String("0")) {
            m_vipImageView->setHidden(true);
            m_puTongUser->setHidden(false);
        } else {
            m_puTongUser->setHidden(true);
            m_vipImageName = vipImageNameFor(user.vipUser(), user.level());
            m_vipImageView->setPixmap(vexoImageNamed(m_vipImageName));
            m_vipImageView->setHidden(false);
        }
        m_userName->setText(user.nickName());
    }
    loadFace(user.faceImage());
}

void VEXOUserView::loadFace(const QString& url)
{
    // The face picture from its address, with "userheaddefault.png" until
    // it arrives. Remote pictures come with the picture loader; until then
    // the placeholder stays.
    m_faceUrl = url;
    m_headImageView->setIcon(vexoImageNamed(QStringLiteral("userheaddefault.png")));
}

void VEXOUserView::headViewBtnClick()
{
    VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    if (!user.isLogin())
        return;
    user.setUserViewJumpIsTopupType(2);
    VEXOAppGlobalData::shareAppGlobalData().saveUser();
    if (VEXORootViewController* root = rootOf(this)) {
        root->removeComicDetailAndDownloadDeitail();
        root->btnSwitchView(109);
    }
}

void VEXOUserView::btnClick()
{
    if (m_delegate)
        m_delegate->userLogonIn();
}
