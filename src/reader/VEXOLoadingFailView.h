#pragma once

#include <QWidget>

class QPushButton;

namespace platform {
class ActivityIndicator;
class Label;
}

// The pager's fail overlay (tag 101002) over a page or chapter that did not
// load: "网络不可用，请检查网络设置" when the network probe finds no
// network, else the server-failure text, with a reload button, which turns
// the spinner and asks again, and a back button, which leaves the reader.
class VEXOLoadingFailView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOLoadingFailView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kTag = 101002;
    static const QString kNetworkFailureText;
    static const QString kServerFailureText;

    platform::Label* networkNotice() const { return m_networkNotice; }
    platform::ActivityIndicator* loadingIndicatorView() const { return m_loadingIndicatorView; }
    QPushButton* reloadButton() const { return m_reloadButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The failure state: the notice shown (its words chosen by the network
    // probe at this moment), the spinner stopped.
    void loadingFail();
    // The waiting state: the notice hidden, the spinner turning.
    void loadingIndicatorViewAnimation();
    bool isWaiting() const;

signals:
    void reloadPage();
    void cancelLoadPage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();

    platform::Label* m_networkNotice = nullptr;
    platform::ActivityIndicator* m_loadingIndicatorView = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
