/*
 * A placeholder screen inside the user panel: viewDidLoad builds a fixed 539-wide background, a
 * centred notice and a title bar whose title comes from the kind. The back button closes the whole
 * panel when a root view was given, and otherwise pops back one screen.
 */
#include "account/VEXOPendingScreen.h"

#include "account/VEXOUserRootView.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"

namespace {

QString titleOf(VEXOPendingScreen::Kind kind)
{
    using K = VEXOPendingScreen::Kind;
    switch (kind) {
    // The only kind; any other value falls through to an empty title.
    case K::TicketRecords: return QStringLiteral("月票记录");
    }
    return {};
}

} // namespace

VEXOPendingScreen::VEXOPendingScreen(Kind kind, VEXOUserRootView* rootView)
    : m_kind(kind)
    , m_rootView(rootView)
{
}

VEXOPendingScreen::~VEXOPendingScreen() = default;

void VEXOPendingScreen::viewDidLoad()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground.png"));
    background->setGeometry(0, 0, 539, 622);
    auto* band = new platform::ImageView(background);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    band->setGeometry(0, 0, 539, 50);

    auto* note = new platform::Label(QStringLiteral("该功能即将开放，敬请期待"), this);
    note->setFont(platform::Fonts::helvetica(17));
    note->setTextColor(QColor(102, 102, 102));
    note->setAlignment(Qt::AlignCenter);
    note->setGeometry(20, 280, 499, 30);

    m_topUser = new VEXOUserTopUser(QRect(0, 0, 539, 45), this);
    m_topUser->setDelegate(this);
    m_topUser->titleLabel()->setText(titleOf(m_kind));
    m_topUser->titleLabel()->show();
    // The button reads "close" when backLastpage will close the panel and "back" otherwise.
    m_topUser->backButton()->setTitle(m_rootView ? QStringLiteral("关闭") : QStringLiteral("返回"));
    m_topUser->cancelButton()->hide();
}

void VEXOPendingScreen::backLastpage()
{
    platform::NavigationController* nav = navigationController();
    // m_rootView is a QPointer: once the panel is gone it reads null, and the screen just pops one
    // level.
    if (m_rootView) {
        if (nav)
            nav->popToRootViewControllerAnimated(false);
        m_rootView->backRootView();
        return;
    }
    if (nav)
        nav->popViewControllerAnimated(true);
}
