#pragma once

#include <QWidget>

class QPushButton;

namespace platform {
class ActivityIndicator;
class Label;
}

// The pager's fail overlay (tag 101002) over a page or chapter that did not
// load: "网络不可用，请检查网络设置" when the network probe finds no
// network, else the server-failure text, or the damaged-picture text when
// the site answered with a page picture that cannot be shown; with a reload
// button, which turns the spinner and asks again, and a back button, which
// leaves the reader.
class VEXOLoadingFailView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOLoadingFailView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kTag = 101002;
    static const QString kNetworkFailureText;
    static const QString kServerFailureText;
    // The site answered, but with a page picture that is damaged or refused.
    static const QString kDamagedPictureText;
    // A downloaded chapter whose page list or page images do not read.
    static const QString kDamagedChapterText;
    // The damaged chapter has been queued to download again.
    static const QString kDownloadingAgainText;
    static const QString kDownloadAgainTitle;

    platform::Label* networkNotice() const { return m_networkNotice; }
    platform::ActivityIndicator* loadingIndicatorView() const { return m_loadingIndicatorView; }
    QPushButton* reloadButton() const { return m_reloadButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The failure state: the notice shown (its words chosen by the network
    // probe at this moment), the spinner stopped.
    void loadingFail();
    // The failure state for a page whose picture came but cannot be shown:
    // the notice says the picture is damaged; the reload asks again.
    void loadingFailWithDamagedPicture();
    bool isDamagedPicture() const { return m_damagedPicture; }
    // The waiting state: the notice hidden, the spinner turning.
    void loadingIndicatorViewAnimation();
    bool isWaiting() const;
    // The failure of a downloaded chapter that is damaged: a reload would
    // read the same files, so the notice says so and the reload button
    // becomes "重新下载", which asks for the chapter to be downloaded again
    // (and then says that it is).
    void showDamagedChapter();
    bool isDamagedChapter() const { return m_damagedChapter; }

signals:
    void reloadPage();
    void downloadAgain();
    void cancelLoadPage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutContent();
    void showFailure();

    platform::Label* m_networkNotice = nullptr;
    platform::ActivityIndicator* m_loadingIndicatorView = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_damagedChapter = false;
    bool m_damagedPicture = false;
    bool m_downloadAsked = false;
};
