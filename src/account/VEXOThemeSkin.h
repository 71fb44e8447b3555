#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>


namespace platform {
class ImageButton;
class ImageView;
}

// What the theme strip asks of the root screen.
class VEXOThemeSkinDelegate {
public:
    virtual ~VEXOThemeSkinDelegate() = default;
    // Make the built-in theme of that name ("one" to "four") the background.
    virtual void respaceImageView(const QString& name) { Q_UNUSED(name); }
    // Make the wallpaper of that file name the background.
    virtual void respaceZiDingYiImageView(const QString& fileName) { Q_UNUSED(fileName); }
    // The wallpaper in use is gone: back to the theme "one".
    virtual void updateBackground() { }
};

// The theme strip (dock entry 110), as wide as the screen and 150 points
// high. It offers the four built-in themes; the reader's own wallpapers
// are not built yet.
class VEXOThemeSkin : public QWidget {
    Q_OBJECT
public:
    explicit VEXOThemeSkin(const QRect& frame, QWidget* parent = nullptr);

    VEXOThemeSkinDelegate* delegate() const { return m_delegate; }
    // Not owned; the root screen sets itself.
    void setDelegate(VEXOThemeSkinDelegate* delegate) { m_delegate = delegate; }

    // Rebuilds the strip for its current width and remembers the root screen.
    void updateSkinView(VEXOThemeSkinDelegate* rootViewController);
    // Rebuilds the strip with the root screen given last (the orientation is
    // not used: the strip follows its own width).
    void themeSkinToOrientation(int orientation);

    static QStringList themeArray();
    // The thumbnail button of built-in theme i (null when out of range).
    platform::ImageButton* themeButton(int index) const { return m_buttons.value(index); }

private:
    VEXOThemeSkinDelegate* m_delegate = nullptr;
    platform::ImageView* m_background = nullptr;
    QList<platform::ImageButton*> m_buttons;
};
