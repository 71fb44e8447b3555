#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {

// The feedback screen of the outside feedback service: a small panel over
// the given view with a text box; "发送" posts the text to the stand-in
// site ("outside/feedback", form field "content") and closes the panel when
// the site has it; "取消" closes it.
class FeedbackClient : public QWidget {
    Q_OBJECT
public:
    // Shows the feedback panel on `parent` (one at a time: an open one is
    // brought to the front) and returns it.
    static FeedbackClient* showFeedback(QWidget* parent, const QString& appKey);
    static FeedbackClient* current();

    QPlainTextEdit* textView() const { return m_text; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The last answer or failure shown under the text box.
    QString statusText() const;

    void send();

signals:
    // The site took the text.
    void sent();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FeedbackClient(QWidget* parent);

    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_status = nullptr;
    quint64 m_request = 0;
};

} // namespace platform
