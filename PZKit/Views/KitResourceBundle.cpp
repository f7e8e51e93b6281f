#include "PZKit/Views/KitResourceBundle.h"

#include <QDir>

namespace pz {

std::shared_ptr<platform::Bundle> KitResourceBundle::bundle(const QString& component)
{
    const auto main = platform::Bundle::main();
    if (!main)
        return nullptr;
    const QString extension = QStringLiteral("bundle");
    std::optional<QUrl> url = main->URLForResource(component, extension);
    if (!url) {
        if (const auto frameworks = main->URLForResource(QStringLiteral("Frameworks"), QString())) {
            const QString kitPath = frameworks->toLocalFile() + QStringLiteral("/PZCategory.framework");
            if (const auto kit = platform::Bundle::atPath(QDir::cleanPath(kitPath)))
                url = kit->URLForResource(component, extension);
        }
    }
    return url ? platform::Bundle::atURL(*url) : nullptr;
}

platform::Image KitResourceBundle::image(const QString& component, const QString& fileName)
{
    const auto resources = bundle(component);
    if (!resources)
        return {};
    platform::Image image = platform::Image::contentsOfFile(QDir::cleanPath(resources->bundlePath()) + u'/' + fileName);
    return image.isValid() ? image : platform::Image();
}

} // namespace pz
