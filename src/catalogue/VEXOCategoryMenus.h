#pragma once

#include "platform/DelegatePointer.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QAbstractButton;
namespace platform {
class ImageButton;
class ImageView;
}

class VEXOThemeDelegate {
public:
    virtual ~VEXOThemeDelegate() = default;
    virtual void switchTheme(QAbstractButton* entry) = 0;
};
class VEXOSerialDelegate {
public:
    virtual ~VEXOSerialDelegate() = default;
    virtual void switchSerial(QAbstractButton* entry) = 0;
};
class VEXOSortDelegate {
public:
    virtual ~VEXOSortDelegate() = default;
    virtual void switchSort(QAbstractButton* entry) = 0;
};

// A drop-down menu of the category list: a green-bordered box below its head
// button that opens downwards from height 0 over 0.4 s, with one entry
// button a line. Choosing an entry closes the menu, then tells the list.
class VEXOCategoryMenu : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        int tag;
        QString title;
    };

    // Whether the menu is open (or opening).
    bool isOpen() const { return m_isOpen; }
    // Opens (viewEnd) and closes (viewStart) the menu, animated.
    void viewEnd();
    void viewStart();

    QRect closedFrame() const { return m_closedFrame; }
    QRect openFrame() const;
    QList<platform::ImageButton*> entries() const { return m_entries; }
    platform::ImageButton* entryWithTag(int tag) const;
    bool hasEntry(int tag) const { return entryWithTag(tag) != nullptr; }

protected:
    // `pressAction` makes the entries act on touch-down, else on
    // touch-up-inside.
    VEXOCategoryMenu(const QRect& closedFrame, qreal openHeight, const QString& backgroundName,
        qreal backgroundHeight, const QList<Entry>& entries, bool pressAction, QWidget* parent);
    virtual void tellDelegate(QAbstractButton* entry) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(QAbstractButton* entry);

    QRect m_closedFrame;
    qreal m_openHeight = 0;
    bool m_isOpen = false;
    platform::ImageView* m_background = nullptr;
    QList<platform::ImageButton*> m_entries;
};

// The ten themes (tags 118 to 127).
class VEXOTheme : public VEXOCategoryMenu {
    Q_OBJECT
public:
    explicit VEXOTheme(const QRect& closedFrame, QWidget* parent = nullptr);
    void setDelegate(VEXOThemeDelegate* delegate) { m_delegate.reset(delegate); }
    // The theme value of an entry tag; 0 outside the menu.
    static int themeForTag(int tag);

protected:
    void tellDelegate(QAbstractButton* entry) override;

private:
    platform::DelegatePointer<VEXOThemeDelegate> m_delegate;
};

// Serialising or finished (tags 128, 129).
class VEXOSerial : public VEXOCategoryMenu {
    Q_OBJECT
public:
    explicit VEXOSerial(const QRect& closedFrame, QWidget* parent = nullptr);
    void setDelegate(VEXOSerialDelegate* delegate) { m_delegate.reset(delegate); }
    // The serial state of an entry tag; -1 outside the menu.
    static int serialForTag(int tag);

protected:
    void tellDelegate(QAbstractButton* entry) override;

private:
    platform::DelegatePointer<VEXOSerialDelegate> m_delegate;
};

// The eight sort orders (tags 130 to 137).
class VEXOSort : public VEXOCategoryMenu {
    Q_OBJECT
public:
    explicit VEXOSort(const QRect& closedFrame, QWidget* parent = nullptr);
    void setDelegate(VEXOSortDelegate* delegate) { m_delegate.reset(delegate); }
    // The sort order of an entry tag; -1 outside the menu.
    static int sortForTag(int tag);

protected:
    void tellDelegate(QAbstractButton* entry) override;

private:
    platform::DelegatePointer<VEXOSortDelegate> m_delegate;
};
