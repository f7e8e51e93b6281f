#include <QApplication>
#include <QTimer>

// The process entry. It hands control to the application main loop; the tool's own code runs from the
// application delegate once launching has finished.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
