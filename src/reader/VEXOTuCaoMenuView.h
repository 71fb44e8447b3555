#pragma once

#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace platform {
class ImageButton;
class Label;
}

// What the page-comment menu asks of the pager and the reading screen.
class VEXOTuCaoMenuViewDelegate {
public:
    virtual ~VEXOTuCaoMenuViewDelegate() = default;
    virtual void showTucao(bool show) = 0;
    virtual void playTucao(bool play) = 0;
    virtual void previous() = 0;
    virtual void nextBtn() = 0;
    virtual void popUpTucaoInputView() = 0;
};

// The page-comment menu in the lower right corner: a fan of five buttons
// (show or hide, previous, next, play or pause, write; tags 700 to 704), its
// holder with the page's comment count (705), and the status strip (706)
// with the battery, the time, the network and the page line. Only the fan
// and its holder take touches.
class VEXOTuCaoMenuView : public QWidget {
    Q_OBJECT
public:
    VEXOTuCaoMenuView(const QRect& frame, VEXOTuCaoMenuViewDelegate* mainController, QWidget* parent = nullptr);
    ~VEXOTuCaoMenuView() override;

    void layoutSubviewsWithScreenState(int state);
    // The reading screen's bars came or went. In portrait the strip crosses
    // the bottom bar's first button, so it shows only while the bars are
    // away (in landscape it lies on the bar's empty left end).
    void setBarsShown(bool shown);

    platform::Label* tucaoMesLabel() const { return m_tucaoMesLabel; }
    // The page line: the title, two blanks and the page text. Where the
    // strip is too short, the title is cut, never the page text.
    void setPageLine(const QString& title, const QString& pageText);
    platform::Label* tucaoNumLabel() const { return m_tucaoNumLabel; }
    platform::Label* systemMesLabel() const { return m_systemMesLabel; }
    platform::ImageButton* fanButton(int tag) const;
    platform::ImageButton* mainButton() const { return m_mainButton; }

    // The status line now: "电量: 85%14:05  WIFI"; no percentage while the
    // battery level is unknown.
    static QString systemMessage(double batteryLevel, const QTime& time, int networkStatus);
    void getCurrentSystemMes();
    // Opens or closes the fan in 0.5 s.
    void popUpTucaoMenu();
    void hideTucaoMenu();
    bool isFanOpen() const { return m_isHiddenTucaoMenu; }
    bool showTucaoflag() const { return m_showTucaoflag; }
    bool playTucaoflag() const { return m_playTucaoflag; }

    void showTucaoBtn();
    // Shows or hides the page comments, and the fan's pictures with them.
    void showTucao(bool show);
    void playTucaoBtn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOrHideTucaoMenu(bool animated);
    void layoutPageLine();
    QRegion maskRegion() const;
    void updateMask();

    VEXOTuCaoMenuViewDelegate* m_mainController;
    QWidget* m_fanHolder = nullptr;
    platform::ImageButton* m_mainButton = nullptr;
    platform::Label* m_tucaoNumLabel = nullptr;
    QWidget* m_strip = nullptr;
    platform::Label* m_stripImage = nullptr;
    platform::Label* m_tucaoMesLabel = nullptr;
    QString m_pageTitle;
    QString m_pageText;
    platform::Label* m_systemMesLabel = nullptr;
    QList<platform::ImageButton*> m_fan;
    bool m_isHiddenTucaoMenu = false;
    bool m_portrait = false;
    bool m_barsShown = true; // the bars are shown at first
    bool m_showTucaoflag = false;
    bool m_playTucaoflag = false;
    QTimer m_timer;
};
