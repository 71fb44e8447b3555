#pragma once

#include <QColor>
#include <QLabel>
#include <QPointF>

namespace platform {

// The toolkit's label: plain text only (server and user texts are never
// read as markup), a clear background, vertically centred lines, an
// optional shadow, and a line limit: 1 (the default) cuts a long text with
// "...", 0 wraps to any number of lines, n wraps and cuts the n-th line.
// Wrapped lines never run past the label's height: a text taller than the
// label shows its first lines, the last one cut with "...".
// Like the toolkit's label it takes no touches unless asked to: a press on
// it goes to whatever lies under it (a header text laid over a button must
// not swallow the button's taps).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    void setShadowColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowOffset(const QPointF& offset);
    QPointF shadowOffset() const { return m_shadowOffset; }

    bool isUserInteractionEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setUserInteractionEnabled(bool on) { setAttribute(Qt::WA_TransparentForMouseEvents, !on); }

    // The lines the label shows for its width (after wrapping and cutting).
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor m_textColor { Qt::black };
    QColor m_background { Qt::transparent };
    QColor m_shadowColor { Qt::transparent };
    QPointF m_shadowOffset { 0, -1 };
    int m_lines = 1;
    // The lines last laid out, and for what: painting a long text again and
    // again (a scrolled list) reuses them.
    mutable QStringList m_laidOut;
    // Each line's height as laid out, which is what the label's size was
    // measured with (the CJK face's lines are taller than the Latin one's).
    mutable QList<qreal> m_laidOutHeights;
    mutable QList<qreal> m_laidOutAscents;
    mutable QString m_laidOutText;
    mutable QSizeF m_laidOutSize;
    mutable bool m_laidOutValid = false;
};

} // namespace platform
