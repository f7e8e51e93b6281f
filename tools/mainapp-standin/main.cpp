// mainapp-standin: see MainAppStandin.h. Commands on standard input, one per line:
//   config <json>    language [<code>]    post <name>    quit

#include "MainAppStandin.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    MainAppStandin standin;
    standin.start();
    return app.exec();
}
