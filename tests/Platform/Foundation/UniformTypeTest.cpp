#include "Platform/Foundation/UniformType.h"
#include "Platform/Foundation/LegacyUniformTypes.h"

#include <gtest/gtest.h>

namespace {

using platform::UniformType;

TEST(UniformTypeTest, DeclaredTypesConformThroughTheirChain)
{
    const auto png = UniformType::withFilenameExtension("png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->identifier(), "public.png");
    EXPECT_TRUE(png->conforms(UniformType::image()));
    EXPECT_TRUE(png->conforms(UniformType::data()));
    EXPECT_TRUE(png->conforms(UniformType::item()));
    EXPECT_TRUE(png->conforms(*png));
    EXPECT_FALSE(png->conforms(UniformType::text()));
    EXPECT_TRUE(UniformType::image().isSupertype(*png));
    EXPECT_TRUE(png->isSubtype(UniformType::image()));
    EXPECT_FALSE(png->isSubtype(*png));
    EXPECT_EQ(UniformType::withFilenameExtension("JPEG")->identifier(), "public.jpeg");
    EXPECT_EQ(UniformType::jpeg().preferredFilenameExtension(), "jpg");
    EXPECT_TRUE(UniformType::withIdentifier("PUBLIC.PNG").has_value());
    EXPECT_FALSE(UniformType::withIdentifier("com.example.nothing").has_value());
    EXPECT_FALSE(UniformType::withIdentifier("").has_value());
}

TEST(UniformTypeTest, UnknownExtensionsGiveDynamicTypes)
{
    const auto type = UniformType::withFilenameExtension("velmo-unknown");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->identifier().startsWith("dyn."));
    EXPECT_TRUE(type->isDynamic());
    EXPECT_FALSE(type->isDeclared());
    EXPECT_TRUE(type->conforms(UniformType::data()));
    EXPECT_TRUE(type->conforms(UniformType::item()));
    EXPECT_FALSE(type->conforms(UniformType::image()));
    EXPECT_EQ(type->preferredFilenameExtension(), "velmo-unknown");
    // The identifier alone carries the type.
    const auto again = UniformType::withIdentifier(type->identifier());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->conforms(UniformType::data()));
    EXPECT_EQ(*again, *type);
    EXPECT_FALSE(UniformType::withIdentifier("dyn.a!!").has_value());
    EXPECT_FALSE(UniformType::withFilenameExtension("").has_value());
    EXPECT_FALSE(UniformType::withFilenameExtension("a/b").has_value());
}

TEST(UniformTypeTest, TheSupertypeDecidesBetweenDeclaredAndDynamic)
{
    // An application bundle is a folder, not data: asked as data, the extension gets a dynamic type.
    const auto asData = UniformType::withFilenameExtension("app", UniformType::data());
    ASSERT_TRUE(asData);
    EXPECT_TRUE(asData->isDynamic());
    EXPECT_TRUE(asData->conforms(UniformType::data()));
    const auto asPackage = UniformType::withFilenameExtension("app", UniformType::package());
    ASSERT_TRUE(asPackage);
    EXPECT_EQ(*asPackage, UniformType::applicationBundle());
    const auto dynamicPackage = UniformType::withFilenameExtension("zzz", UniformType::package());
    EXPECT_TRUE(dynamicPackage->conforms(UniformType::package()));
    EXPECT_FALSE(dynamicPackage->conforms(UniformType::data()));
}

TEST(UniformTypeTest, LegacyCallsTakeTheFirstClaimWithoutAHint)
{
    using platform::kUTTagClassFilenameExtension;
    using platform::UTTypeConformsTo;
    using platform::UTTypeCreatePreferredIdentifierForTag;
    EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "png"), "public.png");
    EXPECT_EQ(
        UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "app"), "com.apple.application-bundle");
    const auto unknown = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "qqq");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->startsWith("dyn."));
    EXPECT_TRUE(UTTypeConformsTo(*unknown, "public.data"));
    EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "app", "public.data"),
        UniformType::withFilenameExtension("app")->identifier());
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag("public.mime-type", "image/png").has_value());
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "").has_value());

    EXPECT_TRUE(UTTypeConformsTo("public.png", "public.image"));
    EXPECT_FALSE(UTTypeConformsTo("com.apple.application-bundle", "public.data"));
    EXPECT_TRUE(UTTypeConformsTo("com.apple.application-bundle", "public.directory"));
    // An undeclared identifier conforms to itself and nothing else.
    EXPECT_TRUE(UTTypeConformsTo("com.example.x", "com.example.x"));
    EXPECT_FALSE(UTTypeConformsTo("com.example.x", "public.item"));
}

} // namespace
