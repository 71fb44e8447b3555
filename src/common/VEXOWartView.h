#pragma once

#include "platform/DelegatePointer.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace platform {
class ActivityIndicator;
class Label;
}

class VEXOWartView;

class VEXOWartViewDelegate {
public:
    virtual ~VEXOWartViewDelegate() = default;
    // The user tapped the view in its failure state: load again.
    virtual void waitViewTap() { }
};

// The waiting and load-failure view of the comic page: a title, a second
// line and a spinner while waiting; after a failure a tap asks the owner to
// load again.
class VEXOWartView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOWartView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(VEXOWartViewDelegate* delegate) { m_delegate.reset(delegate); }
    VEXOWartViewDelegate* delegate() const { return m_delegate.get(); }

    // A non-empty text: waiting with that title. An empty text: the title is
    // emptied, the spinner stops and a tap is armed. A null text (no text
    // at all): the view shows itself with the failure message and arms a tap.
    void setTitleText(const QString& text);
    void setTitleTextString(const QString& text) { setTitleText(text); }
    // The failure state with its reason: `title` says what went wrong and
    // `detail` (one or more lines, under it) what the reader can do. Shows
    // the view and arms a tap, as the failure message does.
    void setFailureText(const QString& title, const QString& detail);
    // Back to waiting: the title "Inkfox漫画", no second line and a running
    // spinner.
    void reStart();
    void wartViewToOrientation(int orientation);

    platform::Label* lblName() const { return m_lblName; }
    platform::Label* lblSite() const { return m_lblSite; }
    platform::ActivityIndicator* actView() const { return m_actView; }
    bool isDownloadFailed() const { return m_isDownloadFailed; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutViews();

    platform::Label* m_lblName = nullptr;
    platform::Label* m_lblSite = nullptr;
    platform::ActivityIndicator* m_actView = nullptr;
    bool m_isDownloadFailed = false;
    // The failure's title as given, while it shows.
    QString m_failureTitle;
    platform::DelegatePointer<VEXOWartViewDelegate> m_delegate;
};
