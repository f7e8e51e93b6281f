#pragma once

// Where a kit component keeps its images: a resource bundle named after the component ("<component>.bundle")
// in the main bundle, else in the kit framework's resources (the main bundle's "Frameworks" resource, then
// "PZCategory.framework"). Looked up on every call.

#include "Platform/AppKit/Image.h"
#include "Platform/Foundation/Bundle.h"

#include <QString>

#include <memory>

namespace pz {

class KitResourceBundle {
public:
    KitResourceBundle() = delete;

    // The component's resource bundle; null when there is none.
    static std::shared_ptr<platform::Bundle> bundle(const QString& component);
    // An image file of that bundle, by its full file name ("Folder@2x.png"); an empty image when the bundle or
    // the file is missing or the file is no image.
    static platform::Image image(const QString& component, const QString& fileName);
};

} // namespace pz
