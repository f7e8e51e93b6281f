#include "PZKit/Views/KitResourceBundle.h"
#include "PZKit/Views/PZPermissionManager.h"

#include "Platform/Foundation/Bundle.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pz::KitResourceBundle;

class KitResourceBundleTest : public ::testing::Test {
protected:
    void SetUp() override { saved = platform::Bundle::main(); }
    void TearDown() override { platform::Bundle::setMain(saved); }

    // An application bundle in the scratch folder, made the main bundle.
    QString makeApplication()
    {
        const QString contents = dir.filePath("Tool.app/Contents");
        QDir().mkpath(contents + "/MacOS");
        QDir().mkpath(contents + "/Resources");
        platform::Bundle::setMain(platform::Bundle::forExecutable(contents + "/MacOS/Tool"));
        return contents;
    }
    static void writeImage(const QString& path, const QColor& color)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::Bundle> saved;
};

TEST_F(KitResourceBundleTest, TheMainBundlesOwnResourceBundleComesFirst)
{
    const QString contents = makeApplication();
    writeImage(contents + "/Resources/PZHud.bundle/success@2x.png", Qt::green);
    writeImage(contents + "/Frameworks/PZCategory.framework/Resources/PZHud.bundle/success@2x.png", Qt::red);
    const platform::Image image = KitResourceBundle::image("PZHud", "success@2x.png");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.bestRepresentation(1).pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(KitResourceBundleTest, ElseTheKitFrameworkInTheFrameworksFolder)
{
    const QString contents = makeApplication();
    writeImage(contents + "/Frameworks/PZCategory.framework/Resources/PZHud.bundle/success@2x.png", Qt::red);
    const platform::Image image = KitResourceBundle::image("PZHud", "success@2x.png");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.bestRepresentation(1).pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(KitResourceBundleTest, MissingBundlesFilesAndNonImagesGiveAnEmptyImage)
{
    const QString contents = makeApplication();
    EXPECT_EQ(KitResourceBundle::bundle("PZHud"), nullptr);
    EXPECT_TRUE(KitResourceBundle::image("PZHud", "success@2x.png").isNull());
    QDir().mkpath(contents + "/Resources/PZHud.bundle");
    EXPECT_NE(KitResourceBundle::bundle("PZHud"), nullptr);
    EXPECT_TRUE(KitResourceBundle::image("PZHud", "success@2x.png").isNull());
    QFile text(contents + "/Resources/PZHud.bundle/notes@2x.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(KitResourceBundle::image("PZHud", "notes@2x.png").isNull());
}

// The build draws the permission window's images into the bundle it lays out.
TEST_F(KitResourceBundleTest, TheBuiltBundleHoldsThePermissionImages)
{
    platform::Bundle::setMain(platform::Bundle::forExecutable(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock"));
    struct Expected {
        const char* file;
        QSize pixels;
    };
    for (const Expected& expected :
        { Expected { "Accessbility@2x.png", { 80, 80 } }, Expected { "ScreenRecording@2x.png", { 80, 80 } },
            Expected { "Folder@2x.png", { 80, 80 } }, Expected { "search_finder@2x.png", { 36, 36 } } }) {
        const platform::Image image = pz::PZPermissionManager::loadPermissionImage(QString::fromLatin1(expected.file));
        ASSERT_TRUE(image.isValid()) << expected.file;
        const QImage pixels = image.bestRepresentation(2);
        EXPECT_EQ(pixels.size(), expected.pixels) << expected.file;
        EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0) << expected.file << ": a transparent corner";
        bool drawn = false;
        for (int y = 0; y < pixels.height() && !drawn; ++y) {
            for (int x = 0; x < pixels.width() && !drawn; ++x)
                drawn = pixels.pixelColor(x, y).alpha() == 255;
        }
        EXPECT_TRUE(drawn) << expected.file;
    }
}

} // namespace
