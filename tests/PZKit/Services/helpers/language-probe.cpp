// The application a language test restarts: the test copies it into a bundle of its own making, where it writes
// the language it finds itself in (the raw value, then the title of following the system) to "started" beside
// the bundle, as a new instance reads them at its start.

#include "PZKit/Services/PZLanguage.h"

#include "Platform/Foundation/Bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto bundle = platform::Bundle::main();
    if (!bundle) {
        return 1;
    }
    const QString text = QString::number(pz::rawValue(pz::PZLanguage::currentLanguageType())) + u'\n'
        + pz::PZLanguageModel(pz::LanguageType::followSystem).title() + u'\n';
    // Written whole at once, so that the test never reads half of it.
    QSaveFile out(QFileInfo(bundle->bundlePath()).absolutePath() + QStringLiteral("/started"));
    return out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0 && out.commit() ? 0 : 1;
}
