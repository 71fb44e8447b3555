#include "common/LoadingView.h"

#include "common/VEXOUtility.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// A white activity spinner: twelve spokes, the brightest one turning.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const qreal r = std::min(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            QColor c(Qt::white);
            c.setAlphaF(0.25 + 0.75 * (((i - m_step + 12) % 12) / 11.0));
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.95));
            p.rotate(30);
        }
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace

LoadingView::LoadingView(const QRect& frame, const QString& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(230, 230, 230));
    setPalette(p);

    m_frame = new QWidget(this);
    m_frame->setStyleSheet(QStringLiteral("background: white; border-radius: 6px;"));
    m_box = new QWidget(this);
    m_box->setStyleSheet(QStringLiteral("background: rgb(64, 64, 64); border-radius: 4px;"));

    m_spinner = new Spinner(m_box);
    m_spinner->setGeometry(5, 5, 20, 20);

    m_label = new QLabel(m_box);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("background: transparent; color: white;"));
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(13);
    m_label->setFont(font);
    m_label->setText(content);
    const QSizeF size =
        VEXOUtility::heightForText(content, font, platform::LineBreakMode::WordWrap, 280);
    m_label->setGeometry(28, 7, int(std::ceil(size.width())), int(std::ceil(size.height())));

    // Touches reach whatever lies behind the whole panel.
    for (QWidget* part : { static_cast<QWidget*>(m_frame), m_box, static_cast<QWidget*>(m_label) })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->setAttribute(Qt::WA_StyledBackground);
    m_box->setAttribute(Qt::WA_StyledBackground);

    layoutBox();
}

void LoadingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void LoadingView::layoutBox()
{
    const int boxWidth = m_label->geometry().right() + 1 + 5;
    const int boxHeight = 30;
    const QRect box((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);
    m_box->setGeometry(box);
    m_frame->setGeometry(box.adjusted(-3, -3, 3, 3));
}
