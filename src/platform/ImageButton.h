#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QMargins>
#include <QPixmap>

namespace platform {

// The toolkit's custom button: per state a background picture stretched
// over the button, a picture in the middle and a title. A state without its
// own value uses the normal one. The title is plain text.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { Normal, Highlighted, Selected, Disabled };

    explicit ImageButton(QWidget* parent = nullptr);

    void setBackgroundImage(const QPixmap& image, State state = State::Normal);
    void setBackgroundImageNamed(const QString& name, State state = State::Normal);
    QPixmap backgroundImage(State state) const { return m_background.value(state); }
    void setImage(const QPixmap& image, State state = State::Normal);
    void setImageNamed(const QString& name, State state = State::Normal);
    QPixmap image(State state) const { return m_image.value(state); }
    void setTitle(const QString& title, State state = State::Normal);
    QString title(State state = State::Normal) const { return m_title.value(state); }
    void setTitleColor(const QColor& color, State state = State::Normal);
    QColor titleColor(State state = State::Normal) const { return m_titleColor.value(state); }
    void setTitleEdgeInsets(const QMargins& insets);
    // Where the title and the picture sit: AlignHCenter (default), AlignLeft or AlignRight.
    void setContentHorizontalAlignment(Qt::Alignment alignment);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The state the button shows now.
    State currentState() const;
    // What the button shows now (falling back to the normal state).
    QString currentTitle() const;
    QPixmap currentBackgroundImage() const;
    QPixmap currentImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T>
    T pick(const QHash<State, T>& values) const;

    QHash<State, QPixmap> m_background;
    QHash<State, QPixmap> m_image;
    QHash<State, QString> m_title;
    QHash<State, QColor> m_titleColor;
    QMargins m_titleInsets;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    bool m_selected = false;
};

} // namespace platform
