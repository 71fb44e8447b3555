#include "app/WelcomeViewController.h"

#include "app/VEXOAppImages.h"
#include "platform/DeviceScreen.h"
#include "platform/ViewTag.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

WelcomeViewController::WelcomeViewController(const QRect& frame, int orientation, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);

    m_content = new QWidget;
    for (int i = 0; i < kPageCount - 1; ++i) {
        auto* page = new QLabel(m_content);
        page->setScaledContents(true);
        page->setAlignment(Qt::AlignCenter);
        platform::setTag(page, kFirstPageTag + i);
        m_pictures.append(page);
    }
    auto* button = new QPushButton(m_content);
    button->setFlat(true);
    platform::setTag(button, kFirstPageTag + kPageCount - 1);
    connect(button, &QPushButton::clicked, this, [this] { deleteWelcomeView(); });
    m_lastPage = button;
    m_scroll->setWidget(m_content);

    // Pages snap into place after a drag, like a paging scroll view.
    QScroller::grabGesture(m_scroll->viewport(), QScroller::LeftMouseButtonGesture);

    layoutPages(orientation);
}

QString WelcomeViewController::pictureName(int page, int orientation)
{
    return (platform::isPortrait(orientation) ? QStringLiteral("uprightwelcome%1") : QStringLiteral("welcome%1"))
        .arg(page);
}

QString WelcomeViewController::pictureNameOf(int page) const
{
    return m_names.value(page);
}

int WelcomeViewController::currentPage() const
{
    const int w = m_scroll->viewport()->width();
    return w > 0 ? m_scroll->horizontalScrollBar()->value() / w : 0;
}

void WelcomeViewController::scrollToPage(int page)
{
    m_scroll->horizontalScrollBar()->setValue(qBound(0, page, kPageCount - 1) * m_scroll->viewport()->width());
}

void WelcomeViewController::layoutPages(int orientation)
{
    const int w = width();
    const int h = height();
    m_scroll->setGeometry(0, 0, w, h);
    m_content->resize(kPageCount * w, h);

    QList<qreal> snaps;
    for (int i = 0; i < kPageCount; ++i)
        snaps.append(i * w);
    QScroller::scroller(m_scroll->viewport())->setSnapPositionsX(snaps);

    m_names.clear();
    for (int i = 0; i < kPageCount; ++i) {
        const QString name = pictureName(i, orientation);
        m_names.append(name);
        const QPixmap picture = vexoImageNamed(name);
        if (i < kPageCount - 1) {
            QLabel* page = m_pictures.at(i);
            page->setGeometry(i * w, 0, w, h);
            page->setPixmap(picture);
        } else {
            m_lastPage->setGeometry(i * w, 0, w, h);
            m_lastPage->setIcon(picture);
            m_lastPage->setIconSize(QSize(w, h));
        }
    }
}

void WelcomeViewController::welcomeToOrientation(int orientation)
{
    const int page = currentPage();
    layoutPages(orientation);
    scrollToPage(page);
}

void WelcomeViewController::deleteWelcomeView()
{
    if (m_delegate)
        m_delegate->showHomePage(this);
}
