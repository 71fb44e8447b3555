#include "library/VEXODownloadView.h"

#include "common/VEXOGetLabel.h"
#include "platform/Label.h"

VEXODownloadView::VEXODownloadView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(headView());
    m_titleLabel->setText(QStringLiteral("下载"));
    m_titleLabel->setTextColor(Qt::white);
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
