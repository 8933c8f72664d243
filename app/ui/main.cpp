// Entry point of the SQ-5 pattern editor.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SQ-5"));
    QLabel placeholder(QStringLiteral("SQ-5"));
    placeholder.resize(640, 480);
    placeholder.show();
    return app.exec();
}
