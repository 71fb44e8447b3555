#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The loading panel laid over a view while something loads: a light grey
// cover of the whole view that lets every touch through to the views behind
// it, with a small dark box in its centre holding a turning spinner and the
// text. Owners make it with their view's bounds, add it on top with a tag
// and remove it by that tag.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    LoadingView(const QRect& frame, const QString& content, QWidget* parent = nullptr);

    QString content() const { return m_content; }
    // The dark box, for tests of the layout.
    QWidget* box() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();

    QString m_content;
    QWidget* m_frame = nullptr; // the white rim behind the box
    QWidget* m_box = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_label = nullptr;
};
