/*
 * Shows the signed-in user in the dock header and turns its two taps into actions. The constructor
 * builds every subview once and subscribes to "UserViewPostInfo". Each such notice runs
 * upDateUserBasic, which reads the shared user and switches which of the login button,
 * plain-member label and member badge is visible. It then hands the face address to loadFace,
 * which keeps at most one fetch in flight through m_faceTicket. The face tap goes up to the
 * enclosing root screen, and the login tap goes to the delegate.
 */
#include "app/VEXOUserView.h"

#include "state/VEXOAppGlobalData.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageLoader.h"
#include "platform/ViewTag.h"

#include <QUrl>

namespace {

// The root screen the header lies in.
VEXORootViewController* rootOf(QWidget* view)
{
    // Walks from the view itself up through its parents and returns the first root screen found.
    // It returns null when the header is not inside one.
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<VEXORootViewController*>(w))
            return root;
    }
    return nullptr;
}

const QString kBackgroundPicture = QStringLiteral("userbackgroundview1.png");
const QString kFaceFramePicture = QStringLiteral("userheadbackground.png");
const QString kLoginPicture = QStringLiteral("userlogonin.png");

} // namespace

QStringList VEXOUserView::pictureNames()
{
    return { kBackgroundPicture, kFaceFramePicture, kLoginPicture };
}

VEXOUserView::VEXOUserView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_background = new platform::ImageView(this);
    m_background->setImageNamed(kBackgroundPicture);
    m_background->setGeometry(0, 0, width(), height());
    m_faceFrame = new platform::ImageView(this);
    m_faceFrame->setImageNamed(kFaceFramePicture);
    // The frame is 54 x 54 at (4, 6) and the face button is 50 x 50 at (6, 8), so the frame shows
    // a 2-point border around the face.
    m_faceFrame->setGeometry(4, 6, 54, 54);

    m_headImageView = new platform::ImageButton(this);
    m_headImageView->setGeometry(6, 8, 50, 50);
    connect(m_headImageView, &QAbstractButton::clicked, this, [this] { headViewBtnClick(); });

    m_userName = VEXOGetLabel::getNomalLabel_16_ST();
    m_userName->setParent(this);
    // White on the header's dark card, whatever the theme behind the dock.
    m_userName->setTextColor(Qt::white);
    m_userName->setGeometry(66, 5, 80, 30);

    // The login button and the plain-member label share the spot at (66, 35). upDateUserBasic
    // never shows both at once.
    m_loginButton = new platform::ImageButton(this);
    platform::setTag(m_loginButton, 707);
    m_loginButton->setGeometry(66, 35, 60, 25);
    m_loginButton->setBackgroundImageNamed(kLoginPicture);
    m_loginButton->setTitle(QStringLiteral("求登录"));
    m_loginButton->setTitleColor(Qt::white);
    m_loginButton->setFont(platform::Fonts::helveticaBold(14));
    m_loginButton->setHidden(true);
    connect(m_loginButton, &QAbstractButton::clicked, this, [this] { btnClick(); });

    m_puTongUser = VEXOGetLabel::getNomalLabel_14();
    m_puTongUser->setParent(this);
    m_puTongUser->setText(QStringLiteral("[普通用户]"));
    m_puTongUser->setTextColor(QColor(148, 148, 148));
    m_puTongUser->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_puTongUser->setGeometry(66, 35, 80, 20);
    m_puTongUser->setHidden(true);

    m_vipImageView = new platform::ImageView(this);
    m_vipImageView->setGeometry(71, 40, 36, 15);
    m_vipImageView->setHidden(true);

    // The observer captures this, so the destructor must remove it before the header goes.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) { upDateUserBasic(); });
}

VEXOUserView::~VEXOUserView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QString VEXOUserView::vipImageNameFor(const QString& vipUser, int level)
{
    // Any mark other than "1" takes the gray prefix. Levels outside 1 to 5 show as 6. For example,
    // ("1", 3) gives "vip3.png" and ("2", 0) gives "grayvip6.png".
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
        // A signed-in user with mark "0" gets the plain-member label. Any other mark gets a badge
        // from vipImageNameFor, so m_vipImageName changes only on that path.
        if (user.vipUser() == QLatin1String("0")) {
            m_vipImageView->setHidden(true);
            m_puTongUser->setHidden(false);
        } else {
            m_puTongUser->setHidden(true);
            m_vipImageName = vipImageNameFor(user.vipUser(), user.level());
            m_vipImageView->setImageNamed(m_vipImageName);
            m_vipImageView->setHidden(false);
        }
        m_userName->setText(user.nickName());
    }
    // Runs whether or not the user is signed in, so signing out also resets the face to the
    // placeholder.
    loadFace(user.faceImage());
}

void VEXOUserView::loadFace(const QString& url)
{
    // The placeholder until the picture at the address arrives; a newer
    // address replaces an older one that is still on its way.
    auto* loader = platform::RemoteImageLoader::shared();
    // An older fetch still on its way is cancelled. Otherwise its callback could arrive after a
    // newer address was set and overwrite that face.
    if (m_faceTicket)
        loader->cancel(m_faceTicket);
    m_faceTicket = 0;
    m_faceUrl = url;
    m_headImageView->setBackgroundImageNamed(QStringLiteral("userheaddefault.png"));
    const QUrl address(url);
    // An address the loader cannot fetch, such as an empty one, leaves the placeholder in place.
    if (!platform::RemoteImageLoader::isFetchable(address))
        return;
    const QImage cached = loader->cachedImage(address);
    if (!cached.isNull()) {
        m_headImageView->setBackgroundImage(QPixmap::fromImage(cached));
        return;
    }
    // The callback clears the ticket first, so a later loadFace does not cancel a finished load. A
    // null image keeps the placeholder.
    m_faceTicket = loader->load(address, this, [this](const QImage& image) {
        m_faceTicket = 0;
        if (!image.isNull())
            m_headImageView->setBackgroundImage(QPixmap::fromImage(image));
    });
}

void VEXOUserView::headViewBtnClick()
{
    VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    if (!user.isLogin())
        return;
    // The jump type is stored on the shared user and saved before the switch, so the panel that
    // opens can read it.
    user.setUserViewJumpIsTopupType(2);
    VEXOAppGlobalData::shareAppGlobalData().saveUserLater();
    if (VEXORootViewController* root = rootOf(this)) {
        // The detail screens are removed before switching. If the header is not under a root
        // screen, only the saved jump type changes.
        root->removeComicDetailAndDownloadDeitail();
        root->btnSwitchView(109);
    }
}

void VEXOUserView::btnClick()
{
    if (m_delegate)
        m_delegate->userLogonIn();
}
