#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkfox"));
    QApplication::setOrganizationName(QStringLiteral("Inkfox"));
    QApplication::setApplicationVersion(QStringLiteral(INKFOX_VERSION));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Inkfox"));
    window.setFixedSize(1024, 768);
    window.show();
    return app.exec();
}
