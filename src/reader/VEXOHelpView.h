#pragma once

#include <QWidget>

namespace platform {
class ImageButton;
}

// The reader's help overlay (tag 2600): pictures of the gestures over a dark
// veil; its button closes it.
class VEXOHelpView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOHelpView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kTag = 2600;

    platform::ImageButton* displayMenuButton() const { return m_displayMenuBtn; }
    // Removes the overlay from the reading screen (once).
    void displayMenuBtnClick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::ImageButton* m_displayMenuBtn = nullptr;
    bool m_closed = false;
};
