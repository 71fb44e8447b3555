// The reference of the real-window benchmarks: a bare Qt widget window of
// the app's size, built with the same Qt. It paints one colour and swaps it
// for another on every key press, so a key shows as a changed frame.
//
// With --text it also draws one line of Chinese text in the app's own font
// (the same families, the CJK face as fallback), so that a start pays for
// the font set-up that the app's first frame needs too.

#include "platform/Fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool text)
        : m_text(text)
    {
        setWindowTitle(QStringLiteral("inkfox-bench-bare"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1024, 768);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_light ? QColor(230, 230, 230) : QColor(40, 40, 40));
        if (m_text) {
            painter.setFont(platform::Fonts::helveticaBold(17));
            painter.setPen(m_light ? Qt::black : Qt::white);
            painter.drawText(QRect(0, 360, width(), 48), Qt::AlignCenter, QStringLiteral("本周推荐：狐狸的漫画"));
        }
    }
    void keyPressEvent(QKeyEvent*) override
    {
        m_light = !m_light;
        update();
    }

private:
    bool m_text = false;
    bool m_light = true;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window(argc > 1 && QByteArray(argv[1]) == "--text");
    window.move(0, 0);
    window.show();
    return app.exec();
}
