// The reference of the real-window benchmarks: a bare Qt widget window of
// the app's size, built with the same Qt. It paints one colour and swaps it
// for another on every key press, so a key shows as a changed frame.

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow()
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
    }
    void keyPressEvent(QKeyEvent*) override
    {
        m_light = !m_light;
        update();
    }

private:
    bool m_light = true;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.move(0, 0);
    window.show();
    return app.exec();
}
