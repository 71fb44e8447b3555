#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}

class VEXOUserViewDelegate {
public:
    virtual ~VEXOUserViewDelegate() = default;
    // The login button of the user header was tapped.
    virtual void userLogonIn() = 0;
};

// The user header at the top of the dock (170 x 70): face picture, name,
// member badge or plain-member label, and a login button while signed out.
// It shows the current user at every "UserViewPostInfo" and nothing of the
// user before the first one.
class VEXOUserView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOUserView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOUserView() override;

    VEXOUserViewDelegate* delegate() const { return m_delegate; }
    // Not owned; the dock sets itself.
    void setDelegate(VEXOUserViewDelegate* delegate) { m_delegate = delegate; }

    // Shows the current user (the notification itself is not read).
    void upDateUserBasic();
    // A tap on the face: while signed in, opens the user panel at the user
    // centre; while signed out, nothing.
    void headViewBtnClick();
    // A tap on the login button.
    void btnClick();

    platform::ImageButton* headImageView() const { return m_headImageView; }
    platform::ImageButton* loginButton() const { return m_loginButton; }
    platform::Label* userNameLabel() const { return m_userName; }
    platform::Label* puTongUserLabel() const { return m_puTongUser; }
    platform::ImageView* vipImageView() const { return m_vipImageView; }
    // The picture the member badge shows ("vip3.png", "grayvip6.png"...).
    QString vipImageName() const { return m_vipImageName; }
    // The address of the face picture last asked for.
    QString faceImageUrl() const { return m_faceUrl; }

    // The member badge of a member mark and level: "vip1.png" to "vip5.png"
    // for a member ("1") of level 1 to 5, "vip6.png" for any other level;
    // the same with "grayvip" for any other mark but "0".
    static QString vipImageNameFor(const QString& vipUser, int level);
    // The pictures the header shows whoever is signed in.
    static QStringList pictureNames();

private:
    void loadFace(const QString& url);

    VEXOUserViewDelegate* m_delegate = nullptr;
    platform::ImageView* m_background = nullptr;
    platform::ImageView* m_faceFrame = nullptr;
    platform::ImageButton* m_headImageView = nullptr;
    platform::Label* m_userName = nullptr;
    platform::ImageButton* m_loginButton = nullptr;
    platform::Label* m_puTongUser = nullptr;
    platform::ImageView* m_vipImageView = nullptr;
    QString m_vipImageName;
    QString m_faceUrl;
    quint64 m_faceTicket = 0;
    QVariantMap m_dic;
};
