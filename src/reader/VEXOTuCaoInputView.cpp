#include "reader/VEXOTuCaoInputView.h"

#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"
#include "reader/TucaoView.h"
#include "reader/VEXOTuCaoEditManager.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The panel: light grey, rounded, with a green border.
class InputPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(VEXOUtility::getColorFromRed(102, 166, 1, 1), 2));
        painter.setBrush(QColor(245, 245, 245));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
};

platform::ImageButton* makeButton(const QString& title, const QString& image, const QString& pressed,
    const QRect& frame, QWidget* parent)
{
    auto* button = new platform::ImageButton(parent);
    button->setGeometry(frame);
    button->setTitle(title);
    button->setBackgroundImageNamed(image);
    button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
    return button;
}

} // namespace

VEXOTuCaoInputView::VEXOTuCaoInputView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_NoSystemBackground);

    m_hint = new platform::ImageView(this);
    m_hint->setImageNamed(QStringLiteral("readhelpdowntucao.png"));
    m_hint->setUserInteractionEnabled(false);
    m_hint->hide();

    m_panel = new InputPanel(this);
    m_textField = new QLineEdit(m_panel);
    m_textField->setGeometry(50, 40, 300, 30);
    // The app's faces at the field's own size: emoji typed in it show in
    // colour, as they will in the comment.
    m_textField->setFont(platform::Fonts::systemFont(QFontInfo(m_textField->font()).pixelSize()));
    m_textField->setPlaceholderText(QStringLiteral("输入吐槽的内容"));
    m_textField->installEventFilter(this);
    connect(m_textField, &QLineEdit::returnPressed, this, &VEXOTuCaoInputView::configTucaoInput);

    m_confirm = makeButton(QStringLiteral("确定"), QStringLiteral("loginin.png"), QStringLiteral("logininpressed.png"),
        QRect(80, 100, 80, 30), m_panel);
    connect(m_confirm, &platform::ImageButton::clicked, this, &VEXOTuCaoInputView::configTucaoInput);
    m_cancel = makeButton(QStringLiteral("取消"), QStringLiteral("tucaocancel.png"),
        QStringLiteral("tucaocancelpressed.png"), QRect(240, 100, 80, 30), m_panel);
    connect(m_cancel, &platform::ImageButton::clicked, this, &VEXOTuCaoInputView::cancelTucaoInput);
    // A press on the panel (its buttons) leaves the keyboard with the field:
    // were the focus handed on to this view, the panel would move down
    // (landscape) from under the finger before the release, and the tap on
    // "确定" would be lost.
    m_panel->setFocusProxy(m_textField);

    resizeEvent(nullptr);
}

QRect VEXOTuCaoInputView::panelFrame(bool raised) const
{
    const int x = (width() - kPanelWidth) / 2;
    if (raised)
        return QRect(x, (height() - 200) / 2 - 200, kPanelWidth, kPanelHeight);
    return QRect(x, (height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
}

void VEXOTuCaoInputView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_hint->setGeometry((width() - 475) / 2, (height() - 175) / 2, 475, 175);
    m_panel->setGeometry(panelFrame(false));
}

bool VEXOTuCaoInputView::eventFilter(QObject* watched, QEvent* event)
{
    // In landscape the keyboard would cover the panel: it moves up while the
    // text is edited and back when the keyboard goes.
    if (watched == m_textField && isLandscape()) {
        if (event->type() == QEvent::FocusIn)
            viewWithanimationWithDuration(0.5, panelFrame(true));
        else if (event->type() == QEvent::FocusOut)
            viewWithanimationWithDuration(0.5, QRect((width() - kPanelWidth) / 2, (height() - 200) / 2,
                kPanelWidth, kPanelHeight));
    }
    return QWidget::eventFilter(watched, event);
}

void VEXOTuCaoInputView::viewWithanimationWithDuration(double seconds, const QRect& frame)
{
    const QPointer<QWidget> panel(m_panel);
    platform::animate(m_panel, seconds, platform::Curve::EaseInOut, [panel, frame](platform::Animator& a) {
        if (panel)
            a.geometry(panel, frame);
    });
}

void VEXOTuCaoInputView::configTucaoInput()
{
    if (m_isLocation)
        return;
    const QString text = m_textField->text();
    if (text.isEmpty()) {
        // The field keeps the keyboard, so that the panel stays where the
        // reader looks and the next keys go into it; the notice stays long
        // enough to be read, as the reader's other notices do.
        platform::ProgressHUD::showText(this, QStringLiteral("吐槽不能为空，请输入吐槽内容"), 1.0);
        return;
    }
    m_textField->clearFocus();
    m_panel->hide();
    m_hint->show();
    m_isLocation = true;
    // The placing tap lands on this view, not on a text field.
    setFocus(Qt::OtherFocusReason);
}

void VEXOTuCaoInputView::cancelTucaoInput()
{
    m_textField->clearFocus();
    removeSelf();
}

void VEXOTuCaoInputView::mousePressEvent(QMouseEvent* event)
{
    if (!m_isLocation || m_removed || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The hint has been read: the box itself shows where it goes.
    m_hint->hide();
    showBoxAt(event->position().toPoint());
}

void VEXOTuCaoInputView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isLocation || m_removed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    showBoxAt(event->position().toPoint());
}

QPoint VEXOTuCaoInputView::insideOf(const QPoint& point) const
{
    return QPoint(std::clamp(point.x(), 0, width() - 1), std::clamp(point.y(), 0, height() - 1));
}

void VEXOTuCaoInputView::showBoxAt(const QPoint& point)
{
    if (!m_box) {
        VEXOTucao record;
        record.setContent(m_textField->text());
        m_box = new TucaoView(record, this);
        m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QPoint inside = insideOf(point);
    m_box->setCurrentViewRect(
        QRect(inside, VEXOTuCaoEditManager::newBubbleSize(m_textField->text(), inside, size())));
    m_box->show();
    m_box->raise();
}

void VEXOTuCaoInputView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isLocation || m_removed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Where the box was last shown: a finger lifted off the screen's edge
    // leaves it at the edge.
    const QPoint point = insideOf(event->position().toPoint());
    const QString text = m_textField->text();
    removeSelf();
    if (onPlace)
        onPlace(point, text);
}

void VEXOTuCaoInputView::keyPressEvent(QKeyEvent* event)
{
    // The keys stay with the input: no page turns under it.
    event->accept();
}

void VEXOTuCaoInputView::removeSelf()
{
    if (m_removed)
        return;
    m_removed = true;
    hide();
    deleteLater();
}
