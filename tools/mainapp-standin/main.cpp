// mainapp-standin: see MainAppStandin.h. Commands on standard input, one per line:
//   config <json>    language [<code>]    post <name>    quit
// Option: --wait-for-name, to queue for the name while another process owns it.

#include "MainAppStandin.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    MainAppStandin standin(app.arguments().contains(QStringLiteral("--wait-for-name")));
    standin.start();
    return app.exec();
}
