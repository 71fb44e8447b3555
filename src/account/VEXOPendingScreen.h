#pragma once

#include "account/VEXOUserRootView.h"
#include "common/VEXOUserTopUser.h"
#include "platform/ViewController.h"

#include <QPointer>

// Stands in, inside the user panel, for the monthly-ticket records, which
// are still to come. It shows the screen's title bar and a line
// saying the screen is not available yet. Its back button closes the panel
// when it was given the panel (a first screen, or a purchase screen opened
// for another screen), else it returns to the screen below.
class VEXOPendingScreen : public platform::ViewController, public VEXOUserTopUserDelegate {
    Q_OBJECT
public:
    enum class Kind { TicketRecords };

    explicit VEXOPendingScreen(Kind kind, VEXOUserRootView* rootView = nullptr);
    ~VEXOPendingScreen() override;

    Kind kind() const { return m_kind; }
    VEXOUserTopUser* topUser() const { return m_topUser; }

    void viewDidLoad() override;
    void backLastpage() override;
    void cancelExecute() override { }

private:
    Kind m_kind;
    QPointer<VEXOUserRootView> m_rootView;
    VEXOUserTopUser* m_topUser = nullptr;
};
