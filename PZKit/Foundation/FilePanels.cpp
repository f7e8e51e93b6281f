#include "PZKit/Foundation/FilePanels.h"

namespace pz {

namespace {

template <class T, class Setter> void applyIfGiven(const std::optional<T>& value, Setter setter)
{
    if (value)
        setter(*value);
}

// The texts and the starting folder both kinds share, when given.
void applyShared(platform::SavePanel& panel, const std::optional<QString>& title, const std::optional<QString>& message,
    const std::optional<QString>& prompt, const std::optional<QUrl>& directoryURL)
{
    platform::SavePanel* p = &panel;
    applyIfGiven(title, [p](const QString& v) { p->setTitle(v); });
    applyIfGiven(message, [p](const QString& v) { p->setMessage(v); });
    applyIfGiven(prompt, [p](const QString& v) { p->setPrompt(v); });
    applyIfGiven(directoryURL, [p](const QUrl& v) { p->setDirectoryURL(v); });
}

std::shared_ptr<platform::OpenPanel> makeOpenPanel(const FilePanels::OpenSettings& settings)
{
    auto panel = std::make_shared<platform::OpenPanel>();
    platform::OpenPanel* p = panel.get();
    applyShared(*p, settings.title, settings.message, settings.prompt, settings.directoryURL);
    p->setCanChooseFiles(settings.canChooseFiles);
    p->setCanChooseDirectories(settings.canChooseDirectories);
    p->setAllowsMultipleSelection(settings.allowsMultipleSelection);
    p->setCanCreateDirectories(settings.canCreateDirectories);
    p->setAllowedFileTypes(settings.allowedFileTypes);
    p->setAccessoryView(settings.accessoryView);
    applyIfGiven(settings.identifier, [p](const QString& v) { p->setIdentifier(v); });
    return panel;
}

std::shared_ptr<platform::SavePanel> makeSavePanel(const FilePanels::SaveSettings& settings)
{
    auto panel = std::make_shared<platform::SavePanel>();
    platform::SavePanel* p = panel.get();
    applyShared(*p, settings.title, settings.message, settings.prompt, settings.directoryURL);
    applyIfGiven(settings.nameFieldLabel, [p](const QString& v) { p->setNameFieldLabel(v); });
    p->setNameFieldStringValue(settings.nameFieldStringValue);
    p->setCanCreateDirectories(settings.canCreateDirectories);
    p->setCanSelectHiddenExtension(settings.canSelectHiddenExtension);
    p->setExtensionHidden(settings.extensionHidden);
    p->setShowsHiddenFiles(settings.showsHiddenFiles);
    p->setAccessoryView(settings.accessoryView);
    applyIfGiven(settings.identifier, [p](const QString& v) { p->setIdentifier(v); });
    return panel;
}

std::optional<QList<QUrl>> chosenURLs(const platform::OpenPanel& panel, platform::ModalResponse response)
{
    if (response != platform::ModalResponses::ok || panel.urls().isEmpty())
        return std::nullopt;
    return panel.urls();
}

std::optional<QUrl> savedURL(const platform::SavePanel& panel)
{
    const QUrl url = panel.url();
    return url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
}

} // namespace

std::shared_ptr<platform::OpenPanel> FilePanels::showOpenPanel(
    const OpenSettings& settings, platform::Window* window, OpenCompletion completion)
{
    auto panel = makeOpenPanel(settings);
    // The panel keeps itself alive until it has answered, so the completion holds it only by address.
    platform::OpenPanel* shown = panel.get();
    panel->beginSheetModal(window, [shown, completion = std::move(completion)](platform::ModalResponse response) {
        const auto urls = chosenURLs(*shown, response);
        if (completion)
            completion(response, urls);
    });
    return panel;
}

std::pair<platform::ModalResponse, std::optional<QList<QUrl>>> FilePanels::runOpenPanel(const OpenSettings& settings)
{
    const auto panel = makeOpenPanel(settings);
    const platform::ModalResponse response = panel->runModal();
    // Unlike the completion, the run hands over the panel's URLs for every OK, also none.
    if (response != platform::ModalResponses::ok)
        return { response, std::nullopt };
    return { response, panel->urls() };
}

std::shared_ptr<platform::SavePanel> FilePanels::showSavePanel(
    const SaveSettings& settings, platform::Window* window, SaveCompletion completion)
{
    auto panel = makeSavePanel(settings);
    platform::SavePanel* shown = panel.get();
    panel->beginSheetModal(window, [shown, completion = std::move(completion)](platform::ModalResponse response) {
        if (completion)
            completion(response, savedURL(*shown));
    });
    return panel;
}

std::pair<platform::ModalResponse, std::optional<QUrl>> FilePanels::runSavePanel(const SaveSettings& settings)
{
    const auto panel = makeSavePanel(settings);
    const platform::ModalResponse response = panel->runModal();
    return { response, savedURL(*panel) };
}

} // namespace pz
