#pragma once

#include "account/VEXOThemeImageView.h"
#include "account/VEXOZiDingYiThemeView.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QFileDialog>

namespace platform {
class ImageButton;
class ImageView;
class ScrollView;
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
// high. It scrolls sideways through the four built-in themes, the reader's
// own wallpapers and the button that adds one from a picture on disk.
class VEXOThemeSkin : public QWidget, public VEXOThemeImageViewDelegate, public VEXOZiDingYiThemeViewDelegate {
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
    // The wallpapers' file names, in the order the thumbnail folder lists them.
    static QStringList wallpaperFileNames();

    platform::ScrollView* scrollView() const { return m_scrollView; }
    // The thumbnail of built-in theme i (null when out of range).
    VEXOThemeImageView* themeButton(int index) const { return m_themeViews.value(index); }
    // The tile of wallpaper j (null when out of range).
    VEXOZiDingYiThemeView* wallpaperTile(int index) const { return m_tiles.value(index); }
    int wallpaperCount() const { return int(m_tiles.size()); }
    platform::ImageButton* addButton() const { return m_addButton; }
    // The picker of the last add while it is open.
    QFileDialog* pickView() const { return m_pickView; }

    // Opens the picture picker over the strip's window.
    void addBtnClic();
    // A picture was picked: it is checked, scaled and written away from the
    // main thread, then the strip is rebuilt and the new wallpaper applied.
    void imagePickerControllerDidFinishPicking(const QString& path);

    // VEXOThemeImageViewDelegate
    void themeImage(VEXOThemeImageView* view) override;
    // VEXOZiDingYiThemeViewDelegate
    void deleteImage(VEXOZiDingYiThemeView* view) override;
    void replaceThemeBackGround(VEXOZiDingYiThemeView* view) override;

signals:
    // A picked picture became a wallpaper (its file name), or was refused.
    void wallpaperAdded(const QString& fileName);
    void wallpaperRefused();

private:
    // What became of a picked picture.
    enum class PickOutcome { Written, Unreadable, NotKept };

    void rebuild();
    QString newWallpaperName() const;
    void pickFinished(const QString& name, PickOutcome outcome);

    VEXOThemeSkinDelegate* m_delegate = nullptr;
    QStringList m_imageArray;
    platform::ImageView* m_background = nullptr;
    platform::ScrollView* m_scrollView = nullptr;
    QList<VEXOThemeImageView*> m_themeViews;
    QList<VEXOZiDingYiThemeView*> m_tiles;
    platform::ImageButton* m_addButton = nullptr;
    QPointer<QFileDialog> m_pickView;
    // Names given to pictures still being written.
    QSet<QString> m_pending;
};
