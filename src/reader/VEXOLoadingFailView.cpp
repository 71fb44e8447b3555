/*
 * Draws a black overlay over a page that failed to load, switching between a waiting state (notice
 * hidden, spinner turning, reload disabled) and a failure state (notice shown, spinner stopped).
 * Three flags pick the notice in showFailure: a damaged chapter outranks a damaged picture, which
 * outranks the network probe. Once showDamagedChapter has run, the reload button stops emitting
 * reloadPage and instead records the request, shows the downloading-again text and emits
 * downloadAgain. isWaiting reads the state back from the notice's visibility alone.
 */
#include "reader/VEXOLoadingFailView.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/ActivityIndicator.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"

#include <QPainter>
#include <QPushButton>

namespace {

const char* const kButtonStyle = "QPushButton { color: white; background: rgba(255, 255, 255, 40);"
                                 " border: 1px solid rgba(255, 255, 255, 120); border-radius: 6px;"
                                 " font-size: 16px; }"
                                 "QPushButton:pressed { background: rgba(255, 255, 255, 90); }";

} // namespace

const QString VEXOLoadingFailView::kNetworkFailureText = QStringLiteral("网络不可用，请检查网络设置");
const QString VEXOLoadingFailView::kServerFailureText = QStringLiteral("请求服务器失败，网络信号不是太好哟~");
const QString VEXOLoadingFailView::kDamagedPictureText = QStringLiteral("本页图片已损坏，无法显示，请重新加载");
const QString VEXOLoadingFailView::kDamagedChapterText = QStringLiteral("已下载的章节已损坏，请重新下载");
const QString VEXOLoadingFailView::kDownloadingAgainText = QStringLiteral("章节已加入下载队列，正在重新下载");
const QString VEXOLoadingFailView::kDownloadAgainTitle = QStringLiteral("重新下载");

VEXOLoadingFailView::VEXOLoadingFailView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // The widget promises to paint every pixel itself, which paintEvent keeps by filling its whole
    // rect with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    platform::setTag(this, kTag);
    m_networkNotice = VEXOGetLabel::getNomalLabel_16();
    m_networkNotice->setParent(this);
    m_networkNotice->setTextColor(Qt::white);
    m_networkNotice->setAlignment(Qt::AlignCenter);
    m_loadingIndicatorView = new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge, this);
    m_loadingIndicatorView->setHidesWhenStopped(true);
    m_reloadButton = new QPushButton(QStringLiteral("重新加载"), this);
    m_reloadButton->setStyleSheet(QString::fromLatin1(kButtonStyle));
    connect(m_reloadButton, &QPushButton::clicked, this, [this] {
        if (!m_damagedChapter) {
            emit reloadPage();
            return;
        }
        // Set before showFailure so that the notice already reads as downloading again and reload
        // is disabled when downloadAgain goes out; nothing in this file clears the flag, so every
        // later failure state keeps reload disabled.
        m_downloadAsked = true;
        showFailure();
        emit downloadAgain();
    });
    m_cancelButton = new QPushButton(QStringLiteral("返回"), this);
    m_cancelButton->setStyleSheet(QString::fromLatin1(kButtonStyle));
    connect(m_cancelButton, &QPushButton::clicked, this, &VEXOLoadingFailView::cancelLoadPage);
    layoutContent();
    // The view starts in the failure state, with the network probe's text as it stands at
    // construction.
    loadingFail();
}

void VEXOLoadingFailView::loadingFail()
{
    // Cleared so that a plain failure after a damaged picture does not keep the picture's words.
    m_damagedPicture = false;
    showFailure();
}

void VEXOLoadingFailView::loadingFailWithDamagedPicture()
{
    m_damagedPicture = true;
    showFailure();
}

void VEXOLoadingFailView::showFailure()
{
    // The network's words only when the probe finds no network; a page or
    // chapter that did not load while it is there is the server's fault (an
    // error page, a bad page list), or its picture's when the page's bytes
    // came but are no picture that can be shown.
    if (m_damagedChapter)
        m_networkNotice->setText(m_downloadAsked ? kDownloadingAgainText : kDamagedChapterText);
    else if (m_damagedPicture)
        m_networkNotice->setText(kDamagedPictureText);
    else
        m_networkNotice->setText(VEXOUtility::isExistenceNetwork() ? kServerFailureText : kNetworkFailureText);
    m_networkNotice->setVisible(true);
    m_loadingIndicatorView->stopAnimating();
    // The waiting state disables reload as well, so it is enabled only in a failure state before a
    // download was asked.
    m_reloadButton->setEnabled(!m_downloadAsked);
}

void VEXOLoadingFailView::showDamagedChapter()
{
    m_damagedChapter = true;
    m_reloadButton->setText(kDownloadAgainTitle);
    showFailure();
}

void VEXOLoadingFailView::loadingIndicatorViewAnimation()
{
    m_networkNotice->setVisible(false);
    m_loadingIndicatorView->startAnimating();
    m_reloadButton->setEnabled(false);
}

bool VEXOLoadingFailView::isWaiting() const
{
    // Each failure state shows the notice and the waiting state hides it, so its visibility stands
    // for the state.
    return !m_networkNotice->isVisible();
}

void VEXOLoadingFailView::layoutContent()
{
    const int cx = width() / 2;
    const int cy = height() / 2;
    // For a 1024x768 frame, cx=512 and cy=384: the notice spans 312 to 712 at y 324, and the two
    // 120-wide buttons start at 382 and 522, leaving 20 between them about the centre. The spinner
    // shares the notice's band; the two never show together, since the spinner hides when stopped.
    m_networkNotice->setGeometry(cx - 200, cy - 60, 400, 30);
    m_loadingIndicatorView->setGeometry(cx - 20, cy - 65, 40, 40);
    m_reloadButton->setGeometry(cx - 130, cy, 120, 44);
    m_cancelButton->setGeometry(cx + 10, cy, 120, 44);
}

void VEXOLoadingFailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void VEXOLoadingFailView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Opaque: the page's own loading panel and spinner lie right behind it,
    // and would show between its buttons.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
