#include "common/VEXOWartView.h"

#include "platform/ActivityIndicator.h"
#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>

namespace {

// The title's lines, with the shadow drawn 5 points right of them, keep
// this far from the view's sides: a narrow view (the portrait comic page)
// wraps them instead of running them into its edge.
constexpr int kTitleSideMargin = 20;

platform::Label* centredLabel(QWidget* parent, int size, const QColor& color)
{
    auto* label = new platform::Label(parent);
    label->setFont(platform::Fonts::boldSystemFont(size));
    label->setTextColor(color);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

// A title too wide for one line breaks after its comma when both halves then
// fit, rather than wherever the width runs out ("…或刷新" / "重试").
QString brokenAtComma(const QString& title, const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    const qsizetype comma = title.indexOf(QChar(0xFF0C));
    if (title.contains(QLatin1Char('\n')) || comma < 0 || metrics.horizontalAdvance(title) <= width)
        return title;
    const QString first = title.left(comma + 1);
    const QString second = title.mid(comma + 1);
    if (metrics.horizontalAdvance(first) > width || metrics.horizontalAdvance(second) > width)
        return title;
    return first + QLatin1Char('\n') + second;
}

} // namespace

VEXOWartView::VEXOWartView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, QColor(225, 225, 225));
    m_lblName = centredLabel(this, 30, QColor(102, 140, 1));
    m_lblName->setShadowColor(QColor(0, 0, 0, 128));
    m_lblName->setShadowOffset(QPointF(5, 3));
    m_lblName->setContentsMargins(kTitleSideMargin, 0, kTitleSideMargin, 0);
    platform::setTag(m_lblName, 800);
    m_lblName->setText(QStringLiteral("Inkfox漫画"));
    // The reason under a failure is grey on grey: a shadow the same grey
    // beside each line read as every line drawn twice.
    m_lblSite = centredLabel(this, 20, QColor(102, 102, 102));
    m_actView = new platform::ActivityIndicator(platform::ActivityIndicator::Style::Gray, this);
    platform::setTag(m_actView, 900);
    const int w = frame.width();
    const int h = frame.height();
    m_lblName->setGeometry(0, h / 2 - 80, w, 80);
    m_lblSite->setGeometry(0, h / 2 - 30, w, 40);
    m_actView->setGeometry((w - 20) / 2, m_lblName->y() + 90, 20, 20);
    m_actView->startAnimating();
}

void VEXOWartView::setTitleText(const QString& text)
{
    m_failureTitle.clear();
    if (text.isNull()) {
        show();
        m_lblName->setText(QCoreApplication::translate("VEXOWartView", "数据加载失败了\n轻击视图重新加载"));
        m_lblSite->setText(QString());
        m_actView->stopAnimating();
        m_isDownloadFailed = true;
        return;
    }
    if (text.isEmpty()) {
        m_lblName->setText(QString());
        m_actView->stopAnimating();
        m_isDownloadFailed = true;
        return;
    }
    m_lblName->setText(text);
    m_actView->startAnimating();
}

void VEXOWartView::setFailureText(const QString& title, const QString& detail)
{
    show();
    m_failureTitle = title;
    m_lblName->setText(brokenAtComma(title, m_lblName->font(), m_lblName->contentsRect().width()));
    m_lblSite->setText(detail);
    m_actView->stopAnimating();
    m_isDownloadFailed = true;
    layoutViews();
}

void VEXOWartView::reStart()
{
    m_failureTitle.clear();
    m_lblName->setText(QStringLiteral("Inkfox漫画"));
    // A reason given with the last failure is no longer true.
    m_lblSite->setText(QString());
    m_actView->startAnimating();
    layoutViews();
}

void VEXOWartView::wartViewToOrientation(int orientation)
{
    Q_UNUSED(orientation);
    layoutViews();
}

void VEXOWartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void VEXOWartView::layoutViews()
{
    // Each label keeps its height; the places follow the new size.
    const int w = width();
    const int h = height();
    m_lblName->setGeometry(0, h / 2 - 80, w, m_lblName->height());
    // A turn changes the width the failure's title has to break for.
    if (!m_failureTitle.isEmpty())
        m_lblName->setText(brokenAtComma(m_failureTitle, m_lblName->font(), m_lblName->contentsRect().width()));
    if (m_lblSite->text().isEmpty()) {
        m_lblSite->setGeometry(0, h / 2 - 30, w, m_lblSite->height());
    } else {
        // A reason stands under the title's lines, as tall as its own.
        const QRect lines = m_lblSite->fontMetrics().boundingRect(
            QRect(0, 0, w, 10000), Qt::AlignHCenter | Qt::TextWordWrap, m_lblSite->text());
        m_lblSite->setGeometry(0, m_lblName->y() + m_lblName->height() + 10, w, lines.height() + 4);
    }
    m_actView->setGeometry((w - 20) / 2, m_lblName->y() + 90, 20, 20);
}

void VEXOWartView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_isDownloadFailed)
        return;
    m_isDownloadFailed = false;
    reStart();
    if (VEXOWartViewDelegate* d = delegate())
        d->waitViewTap();
}
