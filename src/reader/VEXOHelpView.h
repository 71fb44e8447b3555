#pragma once

#include <QWidget>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}

// The reader's help overlay (tag 2600): pictures of the gestures over a dark
// veil; its button closes it. It covers the reading screen in whichever
// orientation the screen has, and lays its pictures out again when the
// screen turns while it is open.
class VEXOHelpView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOHelpView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kTag = 2600;

    platform::ImageButton* displayMenuButton() const { return m_displayMenuBtn; }
    // The card beside the button and its words.
    platform::ImageView* turnCard() const { return m_turnCard; }
    platform::Label* turnCardText() const { return m_turnCardText; }
    // The picture whose arrow points at the page-comment button.
    platform::ImageView* tucaoHint() const { return m_tucao; }
    // Removes the overlay from the reading screen (once).
    void displayMenuBtnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QRect tucaoHintFrame(const QSize& screen);
    // Places the veil and every picture for the frame's orientation.
    void layoutWithFrame(const QRect& frame);

    platform::ImageView* m_zoom = nullptr;
    platform::ImageView* m_tap = nullptr;
    platform::ImageView* m_turnCard = nullptr;
    platform::Label* m_turnCardText = nullptr;
    platform::ImageView* m_tucao = nullptr;
    platform::ImageButton* m_displayMenuBtn = nullptr;
    bool m_closed = false;
};
