/*
 * Keeps at most one feedback panel open through a static guarded pointer that clears itself when
 * the panel is deleted, so showFeedback either raises the open panel or builds a new one. The
 * panel posts the trimmed text as a form. It closes itself and emits sent() only when the reply is
 * a 200 whose JSON "code" is 1; otherwise it stays open and shows the reply's message, or a
 * default text, under the box.
 */
#include "platform/FeedbackClient.h"

#include "platform/HttpClient.h"
#include "platform/OutsideServiceSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>

namespace platform {

namespace {

QPointer<FeedbackClient>& openPanel()
{
    static QPointer<FeedbackClient> panel;
    return panel;
}

} // namespace

FeedbackClient* FeedbackClient::current()
{
    return openPanel();
}

FeedbackClient* FeedbackClient::showFeedback(QWidget* parent, const QString& appKey)
{
    Q_UNUSED(appKey); // identifies the app to the service; not needed by the stand-in
    if (FeedbackClient* open = openPanel()) {
        open->raise();
        return open;
    }
    auto* panel = new FeedbackClient(parent);
    openPanel() = panel;
    // Centres the panel on the parent using the 420 by 300 size set in the constructor; for a 1024
    // by 768 parent the panel lands at (302, 234).
    if (parent)
        panel->move((parent->width() - panel->width()) / 2, (parent->height() - panel->height()) / 2);
    panel->show();
    panel->raise();
    panel->m_text->setFocus();
    return panel;
}

FeedbackClient::FeedbackClient(QWidget* parent)
    : QWidget(parent)
{
    resize(420, 300);
    auto* title = new QLabel(QStringLiteral("意见反馈"), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 10, width(), 30);

    m_text = new QPlainTextEdit(this);
    m_text->setGeometry(20, 50, width() - 40, 170);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setGeometry(20, 222, width() - 40, 24);

    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(20, 252, 120, 34);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_request)
            HttpClient::shared().cancel(m_request, true);
        deleteLater();
        hide();
    });

    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setGeometry(width() - 140, 252, 120, 34);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
}

QString FeedbackClient::statusText() const
{
    return m_status->text();
}

void FeedbackClient::send()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        m_status->setText(QStringLiteral("请输入反馈内容"));
        return;
    }
    // Checked after the empty-text prompt, so a second call while a post is under way sends
    // nothing; send() is public and can be reached without the button.
    if (m_request)
        return;
    m_send->setEnabled(false);
    m_status->setText(QStringLiteral("正在发送..."));
    const QUrl url = OutsideServiceSettings::serviceBaseUrl().resolved(QUrl(QStringLiteral("outside/feedback")));
    m_request = HttpClient::shared().start(
        HttpRequest::postForm(url, { { QStringLiteral("content"), text } }), this, [this](const HttpResult& result) {
            // Cleared and re-enabled before the result is judged, so after any failure the user
            // can send again.
            m_request = 0;
            m_send->setEnabled(true);
            // A body that is not a JSON object yields an empty object here, so its message is
            // empty and the default failure text is shown.
            const QJsonObject reply = QJsonDocument::fromJson(result.body).object();
            if (result.hasReply() && result.status == 200 && reply.value(QStringLiteral("code")).toInt() == 1) {
                emit sent();
                hide();
                deleteLater();
                return;
            }
            const QString message = reply.value(QStringLiteral("message")).toString();
            m_status->setText(message.isEmpty() ? QStringLiteral("发送失败，请稍后再试") : message);
        });
}

void FeedbackClient::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the one-pixel outline lies on pixel centres inside the widget
    // rather than being cut off at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, Qt::white);
    p.setPen(QColor(200, 200, 200));
    p.drawPath(path);
}

} // namespace platform
