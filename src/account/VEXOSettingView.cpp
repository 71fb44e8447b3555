#include "account/VEXOSettingView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

VEXOSettingView::VEXOSettingView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_titleLabel = new QLabel(QStringLiteral("设置"), this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(64, 0, width() - 128, 50);

    m_backButton = new QPushButton(QStringLiteral("返回"), this);
    m_backButton->setGeometry(10, (50 - 31) / 2, 54, 31);
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->cancelSetting();
    });
}

void VEXOSettingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Qt::white);
}
