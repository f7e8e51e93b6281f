/*
 * Answers accessibility queries and actions against a simulated scene, with each element a pid
 * paired with a handle that ElementHandle encodes from a kind and an id. attributes() rebuilds an
 * element's full attribute map from scene_ on every call. The copy, names, settable, set, action
 * and window queries first pass checkCall (call counting, permission, null subject, injected
 * faults) and then use that map to confirm the element still answers. copyAttributeValue and
 * getWindow run their work through onMainThread, guarded by lifetime_. Scene changes arrive
 * through sceneChanged and are posted to the weakly held observers registered for the affected
 * pid.
 */
#include "Platform/Simulated/SimulatedAccessibility.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Simulated/ElementHandle.h"
#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/OutsideWorld.h"
#include "Platform/Simulated/SceneModel.h"
#include "Platform/Simulated/ToolWindow.h"

#include <QSizeF>
#include <QUrl>

namespace platform::sim {

namespace {

// Wraps the pid and encoded handle in a QVariant, so elements can be stored as values in attribute
// maps and child lists.
QVariant element(qint64 pid, ElementKind kind, quint64 id)
{
    return QVariant::fromValue(AXUIElement(pid, ElementHandle::encode(kind, id)));
}

// Builds one MenuItem element per item, in list order. An empty list gives an empty QVariantList.
// Nested submenus are not walked here; they are reached through Submenu elements.
QVariantList menuItemElements(qint64 pid, const QList<SceneMenuItem>& items)
{
    QVariantList list;
    for (const SceneMenuItem& item : items) {
        list.append(element(pid, ElementKind::MenuItem, item.id));
    }
    return list;
}

// The return after the switch only runs for a value outside the listed enumerators, and it reports
// the application subrole.
const char* subroleOf(DockItemKind kind)
{
    switch (kind) {
    case DockItemKind::Application:
        return ax::ApplicationDockItemSubrole;
    case DockItemKind::Folder:
        return ax::FolderDockItemSubrole;
    case DockItemKind::Trash:
        return ax::TrashDockItemSubrole;
    case DockItemKind::Separator:
        return ax::SeparatorDockItemSubrole;
    case DockItemKind::MinimizedWindow:
        return ax::MinimizedWindowDockItemSubrole;
    }
    return ax::ApplicationDockItemSubrole;
}

// Title-bar buttons sit at the left of the 28-point bar, 20 points apart.
QRectF buttonRect(const QRectF& frame, int index)
{
    // Index 0 is close, 1 minimise and 2 full screen, matching buttonKinds. For example, a frame
    // at left 100, top 50 with index 1 gives a 12×12 square at (128, 58).
    return QRectF(frame.left() + 8 + index * 20, frame.top() + 8, 12, 12);
}

// This order must match buttonRect's index and the present arrays in attributes and hitTest, which
// all walk the buttons by the same index.
const ElementKind buttonKinds[3]
    = { ElementKind::CloseButton, ElementKind::MinimizeButton, ElementKind::FullScreenButton };

} // namespace

bool SimulatedAccessibility::isProcessTrusted()
{
    // The call is counted even when the scene denies permission; the answer comes only from the
    // scene's accessibility permission.
    faults_.count(QStringLiteral("AXIsProcessTrusted"));
    return scene_.scene().permissions.accessibility;
}

bool SimulatedAccessibility::isProcessTrustedWithOptions(bool prompt)
{
    faults_.count(QStringLiteral("AXIsProcessTrustedWithOptions"));
    // A trust prompt is recorded only when one is asked for and permission is not already granted.
    // The prompt never changes the value returned.
    if (prompt && !scene_.scene().permissions.accessibility) {
        outside_.recordTrustPrompt();
    }
    return scene_.scene().permissions.accessibility;
}

AXUIElement SimulatedAccessibility::createSystemWide()
{
    return systemWideElement();
}

AXUIElement SimulatedAccessibility::createApplication(qint64 pid)
{
    return applicationElement(pid);
}

// Counts the call under counter and, when a name is given, also under counter:name, before any
// check, so refused calls are still counted. It then refuses in this order: no permission gives
// APIDisabled, a null subject gives IllegalArgument, and finally the fault injector decides from
// the subject, name and its timeout.
AXError SimulatedAccessibility::checkCall(const AXUIElement& subject, const QString& name, const QString& counter)
{
    faults_.count(counter);
    if (!name.isEmpty()) {
        faults_.count(counter + QLatin1Char(':') + name);
    }
    if (!scene_.scene().permissions.accessibility) {
        return AXError::APIDisabled;
    }
    if (subject.isNull()) {
        return AXError::IllegalArgument;
    }
    return faults_.faultFor(subject, name, timeoutFor(subject));
}

AXError SimulatedAccessibility::checkedAttributes(
    const AXUIElement& subject, const QString& name, const QString& counter, QVariantMap* values)
{
    // The scene is read only after checkCall succeeds, so permission and fault errors take
    // precedence over missing-element errors.
    if (const AXError error = checkCall(subject, name, counter); error != AXError::Success) {
        return error;
    }
    return attributes(subject, values);
}

// The keys of the returned map double as the element's supported attributes for
// copyAttributeNames, isAttributeSettable and setAttributeValue. An invalid QVariant stored under
// a key means "supported but empty". A non-Success result means the element no longer matches the
// scene or the pid it carries.
AXError SimulatedAccessibility::attributes(const AXUIElement& subject, QVariantMap* values)
{
    const SceneModel& d = scene_;
    const qint64 pid = subject.pid();
    const quint64 id = ElementHandle::id(subject.handle());
    QVariantMap& v = *values;
    switch (ElementHandle::kind(subject.handle())) {
    case ElementKind::SystemWide: {
        v[ax::Role] = QString::fromLatin1(ax::SystemWideRole);
        // The loop keeps the last active, running application in list order. If there is none,
        // front stays 0 and FocusedApplication holds an invalid value, which readAttribute reports
        // as NoValue.
        qint64 front = 0;
        for (const SceneApplication& application : d.scene().applications) {
            if (application.active && application.running) {
                front = application.pid;
            }
        }
        v[ax::FocusedApplication] = front ? QVariant::fromValue(applicationElement(front)) : QVariant();
        return AXError::Success;
    }
    case ElementKind::Application: {
        // The Dock application exposes a single child, the Dock list, always with id 0.
        if (pid == d.dockPid()) {
            v[ax::Role] = QString::fromLatin1(ax::ApplicationRole);
            v[ax::Title] = QStringLiteral("Dock");
            v[ax::Children] = QVariantList { element(pid, ElementKind::DockList, 0) };
            return AXError::Success;
        }
        // The tool's own process lists its tool windows, recomputed on each call. Windows and
        // Children are the same list.
        if (pid == d.ownPid()) {
            QVariantList windows;
            for (const ToolWindow& window : toolWindows()) {
                windows.append(element(pid, ElementKind::ToolWindow, window.windowNumber()));
            }
            v[ax::Role] = QString::fromLatin1(ax::ApplicationRole);
            v[ax::Title] = d.currentApplication()->localizedName();
            v[ax::Windows] = windows;
            v[ax::Children] = windows;
            return AXError::Success;
        }
        const SceneApplication* application = d.application(pid);
        // An unknown or quit application answers CannotComplete here. The other element kinds
        // answer InvalidUIElement in the same situation.
        if (!application || !application->running) {
            return AXError::CannotComplete;
        }
        QVariantList windows;
        // Windows appear in windowOrder's order, filtered to this pid and to those flagged
        // listedInAXWindows.
        for (quint32 number : d.windowOrder()) {
            const SceneWindow* window = d.window(number);
            if (d.windowOwner(number) == pid && window->listedInAXWindows) {
                windows.append(element(pid, ElementKind::Window, number));
            }
        }
        const quint32 main = d.mainWindowOf(pid);
        v[ax::Role] = QString::fromLatin1(ax::ApplicationRole);
        v[ax::Title] = application->name;
        v[ax::Windows] = windows;
        v[ax::MenuBar] = element(pid, ElementKind::MenuBar, 0);
        // Children holds the windows followed by the menu bar element.
        v[ax::Children] = QVariantList(windows) << element(pid, ElementKind::MenuBar, 0);
        // mainWindowOf gives 0 when there is no main window, which leaves both MainWindow and
        // FocusedWindow empty. FocusedWindow is also empty while the application is not active.
        v[ax::MainWindow] = main ? element(pid, ElementKind::Window, main) : QVariant();
        v[ax::FocusedWindow] = main && application->active ? element(pid, ElementKind::Window, main) : QVariant();
        v[ax::Hidden] = application->hidden;
        v[ax::Frontmost] = application->active;
        return AXError::Success;
    }
    case ElementKind::Window: {
        const SceneWindow* window = d.window(quint32(id));
        // Both the window and its current owner must match the element. A handle that carries
        // another pid stops answering even if the number still exists.
        if (!window || d.windowOwner(quint32(id)) != pid) {
            return AXError::InvalidUIElement;
        }
        const SceneApplication* application = d.application(pid);
        const bool main = d.mainWindowOf(pid) == id;
        v[ax::Role] = QString::fromLatin1(ax::WindowRole);
        v[ax::Subrole] = QString::fromLatin1(ax::StandardWindowSubrole);
        v[ax::Title] = window->title;
        v[ax::Position] = window->frame.topLeft();
        v[ax::Size] = window->frame.size();
        v[ax::Minimized] = window->minimized;
        v[ax::FullScreen] = window->fullScreen;
        v[ax::Main] = main;
        v[ax::Focused] = main && application->active;
        v[ax::Parent] = element(pid, ElementKind::Application, 0);
        // Each button attribute is either the button element or an empty value, so a missing
        // button reads as NoValue. Only present buttons become children. A button element carries
        // its window's number as its id.
        const bool present[3] = { window->hasCloseButton, window->hasMinimizeButton, window->hasFullScreenButton };
        const char* names[3] = { ax::CloseButton, ax::MinimizeButton, ax::FullScreenButton };
        QVariantList children;
        for (int i = 0; i < 3; ++i) {
            v[names[i]] = present[i] ? element(pid, buttonKinds[i], id) : QVariant();
            if (present[i]) {
                children.append(element(pid, buttonKinds[i], id));
            }
        }
        v[ax::Children] = children;
        return AXError::Success;
    }
    case ElementKind::CloseButton:
    case ElementKind::MinimizeButton:
    case ElementKind::FullScreenButton:
    case ElementKind::ZoomButton: {
        const SceneWindow* window = d.window(quint32(id));
        if (!window || d.windowOwner(quint32(id)) != pid) {
            return AXError::InvalidUIElement;
        }
        const ElementKind kind = ElementHandle::kind(subject.handle());
        // A ZoomButton handle matches none of the three checks, so it always answers
        // InvalidUIElement.
        const bool present = (kind == ElementKind::CloseButton && window->hasCloseButton)
            || (kind == ElementKind::MinimizeButton && window->hasMinimizeButton)
            || (kind == ElementKind::FullScreenButton && window->hasFullScreenButton);
        if (!present) {
            return AXError::InvalidUIElement;
        }
        // The kind maps to 0, 1 or 2. The subrole strings reuse the attribute-name constants of
        // the same buttons.
        const int index = kind == ElementKind::CloseButton ? 0 : kind == ElementKind::MinimizeButton ? 1 : 2;
        const char* subroles[3] = { ax::CloseButton, ax::MinimizeButton, ax::FullScreenButton };
        // Using buttonRect here keeps the reported position and size identical to the area hitTest
        // matches.
        const QRectF rect = buttonRect(window->frame, index);
        v[ax::Role] = QString::fromLatin1(ax::ButtonRole);
        v[ax::Subrole] = QString::fromLatin1(subroles[index]);
        v[ax::Enabled] = true;
        v[ax::Position] = rect.topLeft();
        v[ax::Size] = rect.size();
        v[ax::Parent] = element(pid, ElementKind::Window, id);
        v[ax::Window] = element(pid, ElementKind::Window, id);
        return AXError::Success;
    }
    // The menu bar's own id is ignored. Its items take the ids of the application's menus.
    case ElementKind::MenuBar: {
        const SceneApplication* application = d.application(pid);
        if (!application || !application->running) {
            return AXError::InvalidUIElement;
        }
        QVariantList items;
        for (const SceneMenu& menu : application->menuBar) {
            items.append(element(pid, ElementKind::MenuBarItem, menu.id));
        }
        v[ax::Role] = QString::fromLatin1(ax::MenuBarRole);
        v[ax::Children] = items;
        v[ax::Parent] = element(pid, ElementKind::Application, 0);
        return AXError::Success;
    }
    // A menu bar item and its menu share the menu's id. The item's only child is that Menu
    // element, and the Menu's children are its items. An id that matches no menu gives
    // InvalidUIElement.
    case ElementKind::MenuBarItem:
    case ElementKind::Menu: {
        const SceneApplication* application = d.application(pid);
        if (!application || !application->running) {
            return AXError::InvalidUIElement;
        }
        for (const SceneMenu& menu : application->menuBar) {
            if (menu.id != id) {
                continue;
            }
            if (ElementHandle::kind(subject.handle()) == ElementKind::MenuBarItem) {
                v[ax::Role] = QString::fromLatin1(ax::MenuBarItemRole);
                v[ax::Title] = menu.title;
                v[ax::Enabled] = true;
                v[ax::Children] = QVariantList { element(pid, ElementKind::Menu, menu.id) };
            } else {
                v[ax::Role] = QString::fromLatin1(ax::MenuRole);
                v[ax::Children] = menuItemElements(pid, menu.items);
            }
            return AXError::Success;
        }
        return AXError::InvalidUIElement;
    }
    case ElementKind::Submenu:
    case ElementKind::MenuItem: {
        qint64 owner = 0;
        // menuItem finds the item by id alone and reports the pid that owns it. The element is
        // valid only when that owner is the element's own pid and the owner is still running.
        const SceneMenuItem* item = d.menuItem(id, &owner);
        const SceneApplication* application = d.application(owner);
        if (!item || owner != pid || !application || !application->running) {
            return AXError::InvalidUIElement;
        }
        // A Submenu element reuses its parent item's id; its children are that item's submenu
        // entries.
        if (ElementHandle::kind(subject.handle()) == ElementKind::Submenu) {
            v[ax::Role] = QString::fromLatin1(ax::MenuRole);
            v[ax::Children] = menuItemElements(pid, item->submenu);
            return AXError::Success;
        }
        v[ax::Role] = QString::fromLatin1(ax::MenuItemRole);
        v[ax::Title] = item->title;
        v[ax::Enabled] = item->enabled;
        // An item without a command character stores an empty value, which reads back as NoValue.
        v[ax::MenuItemCmdChar] = item->commandCharacter ? QVariant(*item->commandCharacter) : QVariant();
        v[ax::MenuItemCmdModifiers] = qint64(item->commandModifiers);
        // The Submenu child is listed only when the item actually has submenu entries.
        v[ax::Children]
            = item->submenu.isEmpty() ? QVariantList {} : QVariantList { element(pid, ElementKind::Submenu, item->id) };
        return AXError::Success;
    }
    case ElementKind::DockList: {
        // A Dock list handle answers only under the Dock's pid.
        if (pid != d.dockPid()) {
            return AXError::InvalidUIElement;
        }
        QVariantList items;
        for (const SceneDockItem& item : d.scene().dock.items) {
            items.append(element(pid, ElementKind::DockItem, item.id));
        }
        const QRectF band = d.dockBandRect();
        v[ax::Role] = QString::fromLatin1(ax::ListRole);
        v[ax::Children] = items;
        v[ax::Position] = band.topLeft();
        v[ax::Size] = band.size();
        // Orientation values 3 and 4 report vertical; every other value reports horizontal.
        const bool vertical = d.scene().dock.orientation == 3 || d.scene().dock.orientation == 4;
        v[ax::Orientation] = QString::fromLatin1(vertical ? "AXVerticalOrientation" : "AXHorizontalOrientation");
        v[ax::Parent] = element(pid, ElementKind::Application, 0);
        return AXError::Success;
    }
    case ElementKind::DockItem: {
        for (const SceneDockItem& item : d.scene().dock.items) {
            // A Dock item under any pid other than the Dock's matches nothing and falls through to
            // InvalidUIElement.
            if (item.id != id || pid != d.dockPid()) {
                continue;
            }
            v[ax::Role] = QString::fromLatin1(ax::DockItemRole);
            v[ax::Subrole] = QString::fromLatin1(subroleOf(item.kind));
            // Separators carry no title, and items without a path carry no URL.
            v[ax::Title] = item.kind == DockItemKind::Separator ? QVariant() : QVariant(item.title);
            v[ax::URL] = item.path.isEmpty() ? QVariant() : QVariant(BundleFolders::folderURL(item.path));
            v[ax::Position] = item.frame.topLeft();
            v[ax::Size] = item.frame.size();
            v[ax::Parent] = element(pid, ElementKind::DockList, 0);
            // Only application items carry IsApplicationRunning. An unknown bundle identifier
            // reports false.
            if (item.kind == DockItemKind::Application) {
                const SceneApplication* application = d.applicationByBundleIdentifier(item.bundleIdentifier);
                v[ax::IsApplicationRunning] = application && application->running;
            }
            return AXError::Success;
        }
        return AXError::InvalidUIElement;
    }
    // Tool windows are looked up by window number in a freshly computed list, so a closed tool
    // window stops answering at once.
    case ElementKind::ToolWindow: {
        for (const ToolWindow& window : toolWindows()) {
            if (window.windowNumber() != id) {
                continue;
            }
            v[ax::Role] = QString::fromLatin1(ax::WindowRole);
            v[ax::Subrole] = QStringLiteral("AXSystemDialog");
            v[ax::Title] = window.entry.title;
            v[ax::Position] = window.frame.topLeft();
            v[ax::Size] = window.frame.size();
            v[ax::Parent] = element(pid, ElementKind::Application, 0);
            return AXError::Success;
        }
        return AXError::InvalidUIElement;
    }
    case ElementKind::Desktop: {
        // The desktop element always spans the primary screen in top-left coordinates, whatever
        // pid it carries.
        const QRectF screen = d.primaryScreenFrameTopLeft();
        v[ax::Role] = QString::fromLatin1(ax::ScrollAreaRole);
        v[ax::RoleDescription] = QStringLiteral("desktop");
        v[ax::Position] = screen.topLeft();
        v[ax::Size] = screen.size();
        v[ax::Parent] = element(pid, ElementKind::Application, 0);
        return AXError::Success;
    }
    // Invalid handles, and anything the switch does not return from, answer IllegalArgument.
    case ElementKind::Invalid:
        break;
    }
    return AXError::IllegalArgument;
}

AXError SimulatedAccessibility::copyAttributeValue(
    const AXUIElement& subject, const QString& attribute, QVariant* value)
{
    using Answer = std::pair<AXError, QVariant>;
    // The worker thread captures only copies and supplies a CannotComplete answer with no value as
    // the fallback passed to onMainThread.
    const Answer answer = onMainThread<Answer>(
        lifetime_,
        // Copies: a worker that stops waiting must not leave the main thread its stack.
        [subject, attribute, this] {
            QVariant read;
            const AXError error = readAttribute(subject, attribute, &read);
            return Answer(error, read);
        },
        Answer(AXError::CannotComplete, QVariant()));
    // *value is written only on success; on any error the caller's variable keeps its previous
    // contents.
    if (answer.first == AXError::Success && value) {
        *value = answer.second;
    }
    return answer.first;
}

AXError SimulatedAccessibility::readAttribute(const AXUIElement& subject, const QString& attribute, QVariant* value)
{
    QVariantMap values;
    // The attribute name goes to checkCall, so faults and counters can target one attribute.
    if (const AXError error
        = checkedAttributes(subject, attribute, QStringLiteral("AXUIElementCopyAttributeValue"), &values);
        error != AXError::Success) {
        return error;
    }
    const auto found = values.constFind(attribute);
    // An absent key means the element does not support the attribute, while a present key with an
    // empty value gives NoValue below.
    if (found == values.cend()) {
        return AXError::AttributeUnsupported;
    }
    // An injected value replaces the scene's value. An injected empty value therefore turns a real
    // value into NoValue.
    const QVariant answer = faults_.valueFor(subject, attribute).value_or(*found);
    if (!answer.isValid()) {
        return AXError::NoValue;
    }
    if (value) {
        *value = answer;
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::copyAttributeNames(const AXUIElement& subject, QStringList* names)
{
    QVariantMap values;
    // The names are the map's keys, sorted as QVariantMap keys are. They include attributes whose
    // current value is empty.
    if (const AXError error = checkedAttributes(subject, {}, QStringLiteral("AXUIElementCopyAttributeNames"), &values);
        error != AXError::Success) {
        return error;
    }
    if (names) {
        *names = values.keys();
    }
    return AXError::Success;
}

namespace {
// Only window position, size, minimised, full-screen and main, and application frontmost and
// hidden, can be set; every other kind and attribute answers false.
bool isSettable(ElementKind kind, const QString& attribute)
{
    if (kind == ElementKind::Window) {
        return attribute == ax::Minimized || attribute == ax::FullScreen || attribute == ax::Position
            || attribute == ax::Size || attribute == ax::Main;
    }
    if (kind == ElementKind::Application) {
        return attribute == ax::Frontmost || attribute == ax::Hidden;
    }
    return false;
}
} // namespace

AXError SimulatedAccessibility::isAttributeSettable(
    const AXUIElement& subject, const QString& attribute, bool* settable)
{
    QVariantMap values;
    if (const AXError error
        = checkedAttributes(subject, attribute, QStringLiteral("AXUIElementIsAttributeSettable"), &values);
        error != AXError::Success) {
        return error;
    }
    // An attribute the element lacks is unsupported. One it has but cannot set still succeeds,
    // with *settable false.
    if (!values.contains(attribute)) {
        return AXError::AttributeUnsupported;
    }
    if (settable) {
        *settable = isSettable(ElementHandle::kind(subject.handle()), attribute);
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::setAttributeValue(
    const AXUIElement& subject, const QString& attribute, const QVariant& value)
{
    QVariantMap values;
    if (const AXError error
        = checkedAttributes(subject, attribute, QStringLiteral("AXUIElementSetAttributeValue"), &values);
        error != AXError::Success) {
        return error;
    }
    const ElementKind kind = ElementHandle::kind(subject.handle());
    // The attribute must both exist on this element and be settable for its kind.
    if (!values.contains(attribute) || !isSettable(kind, attribute)) {
        return AXError::AttributeUnsupported;
    }
    // Position must be a QPointF, Size a QSizeF, and every other settable attribute a Bool. For
    // example, passing an int for Minimized gives IllegalArgument without touching the scene.
    const int type = value.typeId();
    if (attribute == ax::Position || attribute == ax::Size) {
        if (attribute == ax::Position && type != QMetaType::QPointF) {
            return AXError::IllegalArgument;
        }
        if (attribute == ax::Size && type != QMetaType::QSizeF) {
            return AXError::IllegalArgument;
        }
    } else if (type != QMetaType::Bool) {
        return AXError::IllegalArgument;
    }
    // The handle id is narrowed to a window number; it is used only in the window branch.
    const quint32 number = quint32(ElementHandle::id(subject.handle()));
    if (kind == ElementKind::Window) {
        if (attribute == ax::Minimized) {
            scene_.minimizeWindow(number, value.toBool());
        } else if (attribute == ax::FullScreen) {
            scene_.setWindowFullScreen(number, value.toBool());
        } else if (attribute == ax::Position) {
            scene_.moveWindow(number, value.toPointF());
        } else if (attribute == ax::Size) {
            scene_.resizeWindow(number, value.toSizeF());
        } else if (attribute == ax::Main && value.toBool()) {
            scene_.raiseWindow(number);
        }
    } else if (attribute == ax::Frontmost) {
        if (value.toBool()) {
            scene_.activateApplication(subject.pid());
        }
    } else if (attribute == ax::Hidden) {
        // Hidden works both ways, hiding or unhiding the subject's application.
        value.toBool() ? scene_.hideApplication(subject.pid()) : scene_.unhideApplication(subject.pid());
    }
    return AXError::Success;
}

namespace {
// Lists the actions each kind accepts. Kinds not named here accept none.
QStringList actionsOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Window:
        return { ax::Raise };
    case ElementKind::CloseButton:
    case ElementKind::MinimizeButton:
    case ElementKind::FullScreenButton:
    case ElementKind::ZoomButton:
        return { ax::Press };
    case ElementKind::MenuItem:
    case ElementKind::MenuBarItem:
        return { ax::Press, ax::Cancel };
    case ElementKind::DockItem:
        return { ax::Press, ax::ShowMenu };
    default:
        return {};
    }
}
} // namespace

AXError SimulatedAccessibility::copyActionNames(const AXUIElement& subject, QStringList* names)
{
    QVariantMap values;
    // The existence check runs first, but the names depend only on the element's kind.
    if (const AXError error = checkedAttributes(subject, {}, QStringLiteral("AXUIElementCopyActionNames"), &values);
        error != AXError::Success) {
        return error;
    }
    if (names) {
        *names = actionsOf(ElementHandle::kind(subject.handle()));
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::performAction(const AXUIElement& subject, const QString& action)
{
    QVariantMap values;
    // The action name goes to checkCall as the name, so faults can target a single action.
    if (const AXError error = checkedAttributes(subject, action, QStringLiteral("AXUIElementPerformAction"), &values);
        error != AXError::Success) {
        return error;
    }
    return act(subject, action);
}

// act does not re-check that the element exists. performAction reaches it through
// checkedAttributes and userReleased through attributes. Cancel and ShowMenu succeed with no
// effect on the scene.
AXError SimulatedAccessibility::act(const AXUIElement& subject, const QString& action)
{
    const ElementKind kind = ElementHandle::kind(subject.handle());
    if (!actionsOf(kind).contains(action)) {
        return AXError::ActionUnsupported;
    }
    const quint64 id = ElementHandle::id(subject.handle());
    const quint32 number = quint32(id);
    if (action == ax::Cancel || action == ax::ShowMenu) {
        return AXError::Success;
    }
    switch (kind) {
    case ElementKind::Window:
        scene_.raiseWindow(number);
        return AXError::Success;
    case ElementKind::CloseButton:
        scene_.closeWindow(number);
        return AXError::Success;
    case ElementKind::MinimizeButton:
        scene_.minimizeWindow(number, true);
        return AXError::Success;
    case ElementKind::FullScreenButton:
        // Pressing the full-screen button toggles the window's current state.
        scene_.setWindowFullScreen(number, !scene_.window(number)->fullScreen);
        return AXError::Success;
    case ElementKind::MenuItem: {
        // The item is held by value rather than as a pointer into the scene while performMenuItem
        // changes that scene. A false result becomes CannotComplete.
        const SceneMenuItem item = *scene_.menuItem(id);
        return scene_.performMenuItem(subject.pid(), item) ? AXError::Success : AXError::CannotComplete;
    }
    case ElementKind::DockItem:
        for (const SceneDockItem& item : scene_.scene().dock.items) {
            if (item.id == id) {
                // The same applies here: pressDockItem receives a copy, not a reference into
                // scene_'s Dock list.
                const SceneDockItem copy = item;
                return pressDockItem(copy) ? AXError::Success : AXError::CannotComplete;
            }
        }
        return AXError::InvalidUIElement;
    default:
        // The remaining kinds with actions, ZoomButton and MenuBarItem with Press, succeed without
        // changing the scene.
        return AXError::Success;
    }
}

// Simulates a pointer press on a window: if it still answers, it is raised and its application
// activated. This path skips permission checks, faults and counters.
void SimulatedAccessibility::userPressed(const AXUIElement& element)
{
    if (ElementHandle::kind(element.handle()) != ElementKind::Window) {
        return;
    }
    QVariantMap values;
    if (attributes(element, &values) == AXError::Success) {
        scene_.raiseWindow(quint32(ElementHandle::id(element.handle())));
        scene_.activateApplication(element.pid());
    }
}

// A release presses Dock items and the close, minimise and full-screen buttons when they still
// answer. Other kinds, zoom buttons included, are ignored.
void SimulatedAccessibility::userReleased(const AXUIElement& element)
{
    switch (ElementHandle::kind(element.handle())) {
    case ElementKind::DockItem:
    case ElementKind::CloseButton:
    case ElementKind::MinimizeButton:
    case ElementKind::FullScreenButton: {
        QVariantMap values;
        if (attributes(element, &values) == AXError::Success) {
            act(element, QString::fromLatin1(ax::Press));
        }
        return;
    }
    default:
        return;
    }
}

// --- elements ---------------------------------------------------------------------------------------------

AXUIElement SimulatedAccessibility::systemWideElement() const
{
    return AXUIElement(0, ElementHandle::encode(ElementKind::SystemWide, 0));
}

AXUIElement SimulatedAccessibility::applicationElement(qint64 pid) const
{
    return AXUIElement(pid, ElementHandle::encode(ElementKind::Application, 0));
}

AXUIElement SimulatedAccessibility::windowElement(quint32 windowNumber) const
{
    // The pid comes from the window's current owner, so the element matches what attributes
    // checks.
    return AXUIElement(scene_.windowOwner(windowNumber), ElementHandle::encode(ElementKind::Window, windowNumber));
}

AXUIElement SimulatedAccessibility::dockItemElement(int index) const
{
    const QList<SceneDockItem>& items = scene_.scene().dock.items;
    // An out-of-range index yields a null element rather than failing.
    if (index < 0 || index >= items.size()) {
        return {};
    }
    return AXUIElement(scene_.dockPid(), ElementHandle::encode(ElementKind::DockItem, items[index].id));
}

QList<ToolWindow> SimulatedAccessibility::toolWindows() const
{
    // Tool windows are laid out against the primary screen's height.
    return ToolWindow::current(scene_.primaryScreenFrameTopLeft().height());
}

bool SimulatedAccessibility::pressDockItem(const SceneDockItem& dockItem)
{
    if (dockItem.kind == DockItemKind::MinimizedWindow) {
        // The window comes back, and its application forward.
        const qint64 owner = scene_.windowOwner(dockItem.windowNumber);
        scene_.minimizeWindow(dockItem.windowNumber, false);
        scene_.activateApplication(owner);
        return true;
    }
    // Every non-application item that reaches this branch (folder, trash, separator) records a
    // reveal of its path's folder URL and reports success.
    if (dockItem.kind != DockItemKind::Application) {
        // Finder opens the folder.
        outside_.recordRevealed({ BundleFolders::folderURL(dockItem.path) });
        return true;
    }
    const SceneApplication* target = scene_.applicationByBundleIdentifier(dockItem.bundleIdentifier);
    if (!target) {
        return false;
    }
    if (target->running) {
        scene_.activateApplication(target->pid);
        return true;
    }
    // A launch succeeds when the returned value is non-zero.
    return scene_.launchApplicationTakingAMoment(dockItem.bundleIdentifier) != 0;
}

// --- notifications ----------------------------------------------------------------------------------------

QList<AXObserverRef> SimulatedAccessibility::liveObservers() const
{
    QList<AXObserverRef> live;
    for (const auto& weak : observers_) {
        // Expired observers are skipped, so only live ones are returned.
        if (auto observer = weak.lock()) {
            live.append(observer);
        }
    }
    return live;
}

void SimulatedAccessibility::registerObserver(const AXObserverRef& observer)
{
    // Expired entries are pruned on each registration, so the list does not grow with dead
    // observers.
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& weak) { return weak.expired(); }),
        observers_.end());
    observers_.append(observer);
}

// Each live observer for the subject's pid receives the notification. For an application-wide
// notification about a child element, the application element is posted first. For example,
// WindowCreated for window 7 of pid 42 posts (app 42, window 7) and then (window 7, window 7).
void SimulatedAccessibility::notify(const AXUIElement& subject, const char* notification, bool applicationWide)
{
    const QString name = QString::fromLatin1(notification);
    const AXUIElement applicationElementOfSubject = applicationElement(subject.pid());
    for (const auto& weak : observers_) {
        auto observer = weak.lock();
        if (!observer || observer->pid() != subject.pid()) {
            continue;
        }
        if (applicationWide && subject != applicationElementOfSubject) {
            observer->post(applicationElementOfSubject, subject, name);
        }
        observer->post(subject, subject, name);
    }
}

void SimulatedAccessibility::sceneChanged(const SceneChange& change)
{
    using Kind = SceneChange::Kind;
    // A window that went away is still named in the notification, though it no longer answers.
    const AXUIElement window(change.pid, ElementHandle::encode(ElementKind::Window, change.window));
    // Application notifications use the pid's application element as the subject, so they reach no
    // extra post.
    const AXUIElement application = applicationElement(change.pid);
    switch (change.kind) {
    case Kind::WindowOpened:
        notify(window, ax::WindowCreated, true);
        break;
    // A main-window change also reports a focused-window change for the same window.
    case Kind::MainWindowChanged:
        notify(window, ax::MainWindowChanged, true);
        notify(window, ax::FocusedWindowChanged, true);
        break;
    case Kind::WindowClosed:
        notify(window, ax::UIElementDestroyed, false);
        break;
    case Kind::WindowMoved:
        notify(window, ax::WindowMoved, false);
        break;
    case Kind::WindowResized:
        notify(window, ax::WindowResized, false);
        break;
    // Entering or leaving full screen is reported as a move plus a resize.
    case Kind::WindowFullScreenChanged:
        notify(window, ax::WindowMoved, false);
        notify(window, ax::WindowResized, false);
        break;
    case Kind::WindowRetitled:
        notify(window, ax::TitleChanged, false);
        break;
    case Kind::WindowMinimized:
        notify(window, ax::WindowMiniaturized, false);
        break;
    case Kind::WindowRestored:
        notify(window, ax::WindowDeminiaturized, false);
        break;
    case Kind::ApplicationHidden:
        notify(application, ax::ApplicationHidden, true);
        break;
    case Kind::ApplicationShown:
        notify(application, ax::ApplicationShown, true);
        break;
    case Kind::ApplicationActivated:
        notify(application, ax::ApplicationActivated, true);
        break;
    case Kind::ApplicationDeactivated:
        notify(application, ax::ApplicationDeactivated, true);
        break;
    case Kind::ApplicationQuit:
        notify(application, ax::UIElementDestroyed, false);
        break;
    // Other change kinds post nothing.
    default:
        break;
    }
}

AXError SimulatedAccessibility::getPid(const AXUIElement& subject, qint64* pid)
{
    // Only a null subject is refused. Permission and faults are not consulted beyond counting the
    // call.
    faults_.count(QStringLiteral("AXUIElementGetPid"));
    if (subject.isNull()) {
        return AXError::IllegalArgument;
    }
    if (pid) {
        *pid = subject.pid();
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::getWindow(const AXUIElement& subject, quint32* windowID)
{
    using Answer = std::pair<AXError, quint32>;
    const Answer answer = onMainThread<Answer>(
        lifetime_,
        [subject, this] {
            quint32 id = 0;
            const AXError error = windowOf(subject, &id);
            return Answer(error, id);
        },
        Answer(AXError::CannotComplete, 0));
    // *windowID is written even on failure, as 0 or the fallback's 0.
    if (windowID) {
        *windowID = answer.second;
    }
    return answer.first;
}

AXError SimulatedAccessibility::windowOf(const AXUIElement& subject, quint32* windowID)
{
    QVariantMap values;
    if (const AXError error = checkedAttributes(subject, {}, QStringLiteral("_AXUIElementGetWindow"), &values);
        error != AXError::Success) {
        return error;
    }
    const ElementKind kind = ElementHandle::kind(subject.handle());
    // Tool windows count as windows here. Any other kind gives 0 and Failure.
    const bool isWindow = kind == ElementKind::Window || kind == ElementKind::ToolWindow;
    if (windowID) {
        *windowID = isWindow ? quint32(ElementHandle::id(subject.handle())) : 0;
    }
    return isWindow ? AXError::Success : AXError::Failure;
}

AXError SimulatedAccessibility::setMessagingTimeout(const AXUIElement& subject, float seconds)
{
    // !(seconds >= 0) rejects negative values and NaN.
    if (subject.isNull() || !(seconds >= 0)) {
        return AXError::IllegalArgument;
    }
    std::lock_guard lock(timeoutMutex_);
    // Zero removes the override, so lookups fall back to the system-wide value or the default.
    if (seconds == 0) {
        timeouts_.remove(subject);
    } else {
        timeouts_.insert(subject, seconds);
    }
    return AXError::Success;
}

float SimulatedAccessibility::timeoutFor(const AXUIElement& subject)
{
    // The element's own; else the system-wide element's, which is every call's default; else the platform's.
    std::lock_guard lock(timeoutMutex_);
    // For example, with 2 seconds set on the system-wide element and nothing on a window, the
    // window's calls use 2. Setting 0.5 on that window then wins for it alone.
    if (const auto own = timeouts_.constFind(subject); own != timeouts_.cend()) {
        return *own;
    }
    if (const auto global = timeouts_.constFind(systemWideElement()); global != timeouts_.cend()) {
        return *global;
    }
    return defaultTimeout;
}

// Lookup order is tool windows, then the visible Dock band, then scene windows, then the desktop.
// An onlyPid of 0 allows any owner.
AXUIElement SimulatedAccessibility::hitTest(const QPointF& point, qint64 onlyPid)
{
    const SceneModel& d = scene_;
    const auto allowed = [&](qint64 pid) { return onlyPid == 0 || onlyPid == pid; };
    // The application layer's rule for what lies over the tool's windows.
    const QPointF screenPoint(point.x(), d.primaryScreenFrameTopLeft().height() - point.y());
    if (const auto tool = Application::shared().onScreenWindowAtPoint(screenPoint); tool && allowed(d.ownPid())) {
        return AXUIElement(d.ownPid(), ElementHandle::encode(ElementKind::ToolWindow, quint64(tool->windowNumber)));
    }
    // Inside the band, an item frame under the point wins; otherwise the Dock list itself answers.
    if (!d.dockHidden() && d.dockBandRect().contains(point) && allowed(d.dockPid())) {
        for (const SceneDockItem& item : d.scene().dock.items) {
            if (item.frame.contains(point)) {
                return AXUIElement(d.dockPid(), ElementHandle::encode(ElementKind::DockItem, item.id));
            }
        }
        return AXUIElement(d.dockPid(), ElementHandle::encode(ElementKind::DockList, 0));
    }
    // The first window in windowOrder that is on screen, contains the point and belongs to an
    // allowed owner is taken.
    for (quint32 number : d.windowOrder()) {
        const qint64 owner = d.windowOwner(number);
        const SceneWindow* window = d.window(number);
        if (!d.isWindowOnScreen(number) || !window->frame.contains(point) || !allowed(owner)) {
            continue;
        }
        // Buttons are checked before the window, so a point inside a button's square returns the
        // button.
        const bool present[3] = { window->hasCloseButton, window->hasMinimizeButton, window->hasFullScreenButton };
        for (int i = 0; i < 3; ++i) {
            if (present[i] && buttonRect(window->frame, i).contains(point)) {
                return AXUIElement(owner, ElementHandle::encode(buttonKinds[i], number));
            }
        }
        return AXUIElement(owner, ElementHandle::encode(ElementKind::Window, number));
    }
    // The desktop belongs to the Finder when its pid is non-zero, otherwise to the Dock.
    const qint64 desktopOwner = d.finderPid() ? d.finderPid() : d.dockPid();
    if (d.primaryScreenFrameTopLeft().contains(point) && allowed(desktopOwner)) {
        return AXUIElement(desktopOwner, ElementHandle::encode(ElementKind::Desktop, 0));
    }
    return {};
}

AXError SimulatedAccessibility::copyElementAtPosition(const AXUIElement& subject, float x, float y, AXUIElement* out)
{
    // The subject passes through the usual checks before the hit-test fault, so permission and
    // null errors come first.
    if (const AXError error = checkCall(subject, {}, QStringLiteral("AXUIElementCopyElementAtPosition"));
        error != AXError::Success) {
        return error;
    }
    if (const std::optional<AXError> fault = faults_.hitTestFault()) {
        return *fault;
    }
    const ElementKind kind = ElementHandle::kind(subject.handle());
    // Only system-wide and application subjects may hit-test. An application subject limits
    // results to its own pid.
    if (kind != ElementKind::SystemWide && kind != ElementKind::Application) {
        return AXError::IllegalArgument;
    }
    const AXUIElement found = hitTest(QPointF(x, y), kind == ElementKind::Application ? subject.pid() : 0);
    if (found.isNull()) {
        return AXError::NoValue;
    }
    if (out) {
        *out = found;
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::observerCreate(qint64 pid, AXObserver::Callback callback, AXObserverRef* out)
{
    faults_.count(QStringLiteral("AXObserverCreate"));
    if (!scene_.scene().permissions.accessibility) {
        return AXError::APIDisabled;
    }
    // A pid of zero or less, or an empty callback, is refused after the permission check.
    if (pid <= 0 || !callback) {
        return AXError::IllegalArgument;
    }
    auto observer = std::make_shared<AXObserver>(pid, std::move(callback));
    registerObserver(observer);
    if (out) {
        *out = observer;
    }
    return AXError::Success;
}

AXError SimulatedAccessibility::observerAddNotification(
    const AXObserverRef& observer, const AXUIElement& subject, const QString& notification, void* refcon)
{
    faults_.count(QStringLiteral("AXObserverAddNotification"));
    if (!observer) {
        return AXError::InvalidUIElementObserver;
    }
    if (!scene_.scene().permissions.accessibility) {
        return AXError::APIDisabled;
    }
    // The subject must belong to the observer's process. attributes then confirms it exists,
    // without consulting injected faults.
    if (subject.pid() != observer->pid()) {
        return AXError::IllegalArgument;
    }
    QVariantMap values;
    if (const AXError error = attributes(subject, &values); error != AXError::Success) {
        return error;
    }
    return observer->addNotification(subject, notification, refcon);
}

AXError SimulatedAccessibility::observerRemoveNotification(
    const AXObserverRef& observer, const AXUIElement& subject, const QString& notification)
{
    faults_.count(QStringLiteral("AXObserverRemoveNotification"));
    // After counting, removal is left entirely to the Accessibility base implementation.
    return Accessibility::observerRemoveNotification(observer, subject, notification);
}

} // namespace platform::sim
