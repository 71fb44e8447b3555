#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class WelcomeViewController;

namespace platform {
class ImageButton;
class ImageView;
class ScrollView;
}

class WelcomeViewProtocol {
public:
    virtual ~WelcomeViewProtocol() = default;
    // The last page was tapped; the root screen removes the pager.
    virtual void showHomePage(WelcomeViewController* welcomeView) { Q_UNUSED(welcomeView); }
};

// The full-screen pager of introduction pictures shown over everything at
// the first start: four picture pages and a fifth page that is one large
// button, whose tap closes the pager through its delegate. It keeps its
// page when the device turns.
class WelcomeViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 5;
    static constexpr int kFirstPageTag = 316319;

    WelcomeViewController(const QRect& frame, int orientation, QWidget* parent = nullptr);

    WelcomeViewProtocol* delegate() const { return m_delegate; }
    // Not owned; the root screen sets itself.
    void setDelegate(WelcomeViewProtocol* delegate) { m_delegate = delegate; }

    // Lays the pager out again once it has its new frame.
    void welcomeToOrientation(int orientation);
    void deleteWelcomeView();

    platform::ScrollView* welcomeScrollView() const { return m_scroll; }
    // The page on show: the whole part of the scroll offset over the width.
    int currentPage() const;
    // The picture a page shows now ("welcome2", "uprightwelcome4"...).
    QString pictureNameOf(int page) const { return m_names.value(page); }

    static QString pictureName(int page, int orientation);

private:
    void layoutPages(int orientation);

    WelcomeViewProtocol* m_delegate = nullptr;
    platform::ScrollView* m_scroll = nullptr;
    QList<platform::ImageView*> m_pictures;
    platform::ImageButton* m_lastPage = nullptr;
    QStringList m_names;
};
