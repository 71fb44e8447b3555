#pragma once

#include "app/VEXOUserView.h"

#include <QHash>
#include <QRect>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace platform {
class ImageButton;
class ImageView;
}

// The navigation column at the left of the root screen, 193 points wide:
// eight main entries (tags 100 to 107), three small buttons for the
// settings panel (108), the user panel (109) and the theme strip (110),
// the user header and the logo. A tap calls the root's action block with
// the tapped button; the root decides what happens.
class VEXODockView : public QWidget, public VEXOUserViewDelegate {
    Q_OBJECT
public:
    using DockViewButton = std::function<void(QAbstractButton* button)>;

    explicit VEXODockView(QWidget* parent = nullptr);
    ~VEXODockView() override;

    DockViewButton dockViewButton() const { return m_dockViewButton; }
    void setDockViewButton(DockViewButton block) { m_dockViewButton = std::move(block); }
    int btnTag() const { return m_btnTag; }
    void setBtnTag(int tag) { m_btnTag = tag; }

    // Lays the entries out for the orientation and the purchases-off flag of
    // the app status: while it is 1 the boys' love and search entries are
    // hidden and the entries below them move up; a layout with the flag off
    // shows them again.
    void rotateToOrientation(int orientation);
    // Every button's tap: main entries 100 to 107 mark the tapped entry,
    // then the action block hears of the button.
    void dockBtnClick(QAbstractButton* button);
    // The normal pictures on the eight main entries.
    void initImage();
    void createUserBasicView();
    // The user header's login button: the action block hears of the user
    // button (109), the entry marks stay.
    void userLogonIn() override;

    // The button with a dock tag (100 to 110), or null.
    platform::ImageButton* button(int tag) const { return m_buttons.value(tag); }
    VEXOUserView* userView() const { return m_userView; }
    platform::ImageView* logoImageView() const { return m_logoImageView; }
    // The background picture an entry shows now.
    QString imageNameOf(int tag) const { return m_imageNames.value(tag); }

    // The frame of an element in the dock: a tag 100 to 110, or -1 for the
    // logo and -2 for the user header. An empty rectangle for an entry that
    // is hidden.
    static QRect frameFor(int tag, int orientation, bool purchasesOff);
    // The pictures a new dock shows or holds ready (the pressed pictures of
    // the small buttons, the marked home entry), its user header's among
    // them.
    static QStringList pictureNames();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setEntryImage(int tag, const QString& name);

    QHash<int, platform::ImageButton*> m_buttons;
    QHash<int, QString> m_imageNames;
    VEXOUserView* m_userView = nullptr;
    platform::ImageView* m_logoImageView = nullptr;
    DockViewButton m_dockViewButton;
    int m_btnTag = 0;
    bool m_drawn = false;
};
