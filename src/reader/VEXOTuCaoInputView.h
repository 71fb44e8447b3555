#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class TucaoView;

namespace platform {
class ImageButton;
class ImageView;
}

// The comment input over the reading screen: a 400 x 150 panel with a text
// field, "确定" and "取消". Confirming a text hides the panel and shows the
// placing hint; the next tap anywhere places the comment there (the owner
// hears the point and the text) and the input goes. From the press on, the
// new comment's box shows under the finger, as the editor will place it,
// and follows it until the release. While the text is
// edited in landscape the panel moves up 200 points, above the keyboard.
class VEXOTuCaoInputView : public QWidget {
    Q_OBJECT
public:
    VEXOTuCaoInputView(const QRect& frame, QWidget* parent = nullptr);

    static constexpr int kPanelWidth = 400;
    static constexpr int kPanelHeight = 150;

    // Told where the comment goes and its text; the input then removes
    // itself.
    std::function<void(const QPoint& point, const QString& text)> onPlace;

    QLineEdit* textField() const { return m_textField; }
    platform::ImageButton* confirmButton() const { return m_confirm; }
    platform::ImageButton* cancelButton() const { return m_cancel; }
    QWidget* panel() const { return m_panel; }
    platform::ImageView* placingHint() const { return m_hint; }
    // The new comment's box while the finger places it (hidden before).
    TucaoView* placingBox() const { return m_box; }
    bool isLocation() const { return m_isLocation; }

    void configTucaoInput();
    void cancelTucaoInput();
    // The panel's frames: where it rests, and raised over the keyboard.
    QRect panelFrame(bool raised) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewWithanimationWithDuration(double seconds, const QRect& frame);
    void removeSelf();
    // The box at the finger's point, sized as the editor sizes it there.
    void showBoxAt(const QPoint& point);
    QPoint insideOf(const QPoint& point) const;
    bool isLandscape() const { return width() != 768; }

    QWidget* m_panel = nullptr;
    QLineEdit* m_textField = nullptr;
    platform::ImageButton* m_confirm = nullptr;
    platform::ImageButton* m_cancel = nullptr;
    platform::ImageView* m_hint = nullptr;
    TucaoView* m_box = nullptr;
    bool m_isLocation = false;
    bool m_removed = false;
};
