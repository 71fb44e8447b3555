#include "library/VEXODownloadView.h"

#include <QLabel>

VEXODownloadView::VEXODownloadView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    m_titleLabel = new QLabel(QStringLiteral("下载"), headView());
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
}

// The edit button, the download rows and the lists come with the download
// screen itself.
void VEXODownloadView::refresheditButton() { }
void VEXODownloadView::initDownload() { }
void VEXODownloadView::refresh() { }

void VEXODownloadView::downloadToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}
