#include "PZKit/Foundation/FilePanels.h"

#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ScriptedPresenterTest.h"

#include <vector>

using namespace platform;
using pz::FilePanels;

namespace {

class FilePanelsTest : public pzkittest::ScriptedPresenterTest {
protected:
    // Every panel answers so, after the check of what it shows.
    void answer(ModalResponse response, QList<QUrl> urls, std::function<void(SavePanel&)> check = {})
    {
        presenter->setPanelHandler([=](SavePanel& panel, QList<QUrl>& chosen) {
            if (check)
                check(panel);
            chosen = urls;
            return response;
        });
    }

    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/scripts"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/scripts/a.scpt"));
};

TEST_F(FilePanelsTest, OpenPanelTakesEverySetting)
{
    View accessory;
    FilePanels::OpenSettings settings;
    settings.title = QStringLiteral("Choose");
    settings.message = QStringLiteral("Pick the folder");
    settings.prompt = QStringLiteral("Install");
    settings.directoryURL = folder;
    settings.canChooseFiles = false;
    settings.canChooseDirectories = true;
    settings.allowsMultipleSelection = true;
    settings.canCreateDirectories = true;
    settings.allowedFileTypes = QStringList { QStringLiteral("scpt") };
    settings.accessoryView = &accessory;
    settings.identifier = QStringLiteral("scripts");
    int checked = 0;
    answer(ModalResponses::ok, { folder }, [&](SavePanel& shown) {
        ASSERT_TRUE(shown.isOpenPanel());
        auto& panel = static_cast<OpenPanel&>(shown);
        EXPECT_EQ(panel.title(), "Choose");
        EXPECT_EQ(panel.message(), "Pick the folder");
        EXPECT_EQ(panel.prompt(), "Install");
        EXPECT_EQ(panel.directoryURL(), folder);
        EXPECT_FALSE(panel.canChooseFiles());
        EXPECT_TRUE(panel.canChooseDirectories());
        EXPECT_TRUE(panel.allowsMultipleSelection());
        EXPECT_TRUE(panel.canCreateDirectories());
        EXPECT_EQ(panel.allowedFileTypes(), QStringList { QStringLiteral("scpt") });
        EXPECT_EQ(panel.accessoryView(), &accessory);
        EXPECT_EQ(panel.identifier(), "scripts");
        ++checked;
    });
    const auto [response, urls] = FilePanels::runOpenPanel(settings);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(response, ModalResponses::ok);
    EXPECT_EQ(urls, QList<QUrl> { folder });
}

TEST_F(FilePanelsTest, OpenCompletionHasURLsOnlyForOkWithAChoice)
{
    struct Case {
        const char* what;
        ModalResponse response;
        QList<QUrl> chosen;
        std::optional<QList<QUrl>> urls;
        std::optional<QList<QUrl>> runURLs; // the modal run's: the panel's URLs for every OK
    };
    const std::vector<Case> cases {
        { "OK with two", ModalResponses::ok, { folder, file }, QList<QUrl> { folder, file },
            QList<QUrl> { folder, file } },
        { "OK with none", ModalResponses::ok, {}, std::nullopt, QList<QUrl> {} },
        { "cancel", ModalResponses::cancel, { folder }, std::nullopt, std::nullopt },
    };
    Window window(QRectF(0, 0, 300, 200), WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.response, c.chosen);
        std::vector<std::pair<ModalResponse, std::optional<QList<QUrl>>>> completed;
        FilePanels::OpenSettings settings;
        settings.allowsMultipleSelection = true;
        auto panel = FilePanels::showOpenPanel(
            settings, &window, [&](ModalResponse response, const std::optional<QList<QUrl>>& urls) {
                completed.emplace_back(response, urls);
            });
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(presenter->panels().back().asSheet);
        EXPECT_TRUE(completed.empty());
        panel.reset(); // the panel keeps itself until it has answered
        loop().runUntilIdle();
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].first, c.response);
        EXPECT_EQ(completed[0].second, c.urls);
        EXPECT_EQ(FilePanels::runOpenPanel(settings), std::make_pair(c.response, c.runURLs));
    }
}

TEST_F(FilePanelsTest, SavePanelTakesEverySettingAndGivesItsURL)
{
    FilePanels::SaveSettings settings;
    settings.title = QStringLiteral("Export");
    settings.message = QStringLiteral("Where to");
    settings.prompt = QStringLiteral("Save");
    settings.nameFieldLabel = QStringLiteral("Name:");
    settings.nameFieldStringValue = QStringLiteral("out.txt");
    settings.directoryURL = folder;
    settings.canCreateDirectories = false;
    settings.canSelectHiddenExtension = true;
    settings.extensionHidden = true;
    settings.showsHiddenFiles = true;
    settings.identifier = QStringLiteral("export");
    answer(ModalResponses::ok, { file }, [&](SavePanel& panel) {
        EXPECT_FALSE(panel.isOpenPanel());
        EXPECT_EQ(panel.title(), "Export");
        EXPECT_EQ(panel.message(), "Where to");
        EXPECT_EQ(panel.prompt(), "Save");
        EXPECT_EQ(panel.nameFieldLabel(), "Name:");
        EXPECT_EQ(panel.nameFieldStringValue(), "out.txt");
        EXPECT_EQ(panel.directoryURL(), folder);
        EXPECT_FALSE(panel.canCreateDirectories());
        EXPECT_TRUE(panel.canSelectHiddenExtension());
        EXPECT_TRUE(panel.isExtensionHidden());
        EXPECT_TRUE(panel.showsHiddenFiles());
        EXPECT_EQ(panel.identifier(), "export");
    });
    EXPECT_EQ(FilePanels::runSavePanel(settings), std::make_pair(ModalResponses::ok, std::optional<QUrl>(file)));

    // Free-standing without a window; cancel gives no URL.
    answer(ModalResponses::cancel, { file });
    std::vector<std::pair<ModalResponse, std::optional<QUrl>>> completed;
    FilePanels::showSavePanel(settings, nullptr,
        [&](ModalResponse response, const std::optional<QUrl>& url) { completed.emplace_back(response, url); });
    EXPECT_FALSE(presenter->panels().back().asSheet);
    loop().runUntilIdle();
    EXPECT_EQ(completed,
        (std::vector<std::pair<ModalResponse, std::optional<QUrl>>> { { ModalResponses::cancel, std::nullopt } }));
}

} // namespace
