#pragma once

// Names of Accessibility attributes, roles, actions and notifications, byte for byte as the platform spells them.

namespace platform::ax {

// Attributes
inline constexpr const char* Role = "AXRole";
inline constexpr const char* Subrole = "AXSubrole";
inline constexpr const char* RoleDescription = "AXRoleDescription";
inline constexpr const char* Title = "AXTitle";
inline constexpr const char* URL = "AXURL";
inline constexpr const char* Position = "AXPosition";
inline constexpr const char* Size = "AXSize";
inline constexpr const char* Frame = "AXFrame";
inline constexpr const char* Parent = "AXParent";
inline constexpr const char* Children = "AXChildren";
inline constexpr const char* Windows = "AXWindows";
inline constexpr const char* MainWindow = "AXMainWindow";
inline constexpr const char* FocusedWindow = "AXFocusedWindow";
inline constexpr const char* FocusedApplication = "AXFocusedApplication";
inline constexpr const char* Window = "AXWindow";
inline constexpr const char* MenuBar = "AXMenuBar";
inline constexpr const char* MenuItemCmdChar = "AXMenuItemCmdChar";
inline constexpr const char* MenuItemCmdModifiers = "AXMenuItemCmdModifiers";
inline constexpr const char* Enabled = "AXEnabled";
inline constexpr const char* Minimized = "AXMinimized";
inline constexpr const char* FullScreen = "AXFullScreen";
inline constexpr const char* Main = "AXMain";
inline constexpr const char* Focused = "AXFocused";
inline constexpr const char* Hidden = "AXHidden";
inline constexpr const char* Frontmost = "AXFrontmost";
inline constexpr const char* CloseButton = "AXCloseButton";
inline constexpr const char* MinimizeButton = "AXMinimizeButton";
inline constexpr const char* FullScreenButton = "AXFullScreenButton";
inline constexpr const char* ZoomButton = "AXZoomButton";
inline constexpr const char* IsApplicationRunning = "AXIsApplicationRunning";
inline constexpr const char* Orientation = "AXOrientation";

// Roles and subroles
inline constexpr const char* SystemWideRole = "AXSystemWide";
inline constexpr const char* ApplicationRole = "AXApplication";
inline constexpr const char* WindowRole = "AXWindow";
inline constexpr const char* StandardWindowSubrole = "AXStandardWindow";
inline constexpr const char* ButtonRole = "AXButton";
inline constexpr const char* MenuBarRole = "AXMenuBar";
inline constexpr const char* MenuBarItemRole = "AXMenuBarItem";
inline constexpr const char* MenuRole = "AXMenu";
inline constexpr const char* MenuItemRole = "AXMenuItem";
inline constexpr const char* ListRole = "AXList";
inline constexpr const char* DockItemRole = "AXDockItem";
inline constexpr const char* ScrollAreaRole = "AXScrollArea";
inline constexpr const char* ApplicationDockItemSubrole = "AXApplicationDockItem";
inline constexpr const char* FolderDockItemSubrole = "AXFolderDockItem";
inline constexpr const char* TrashDockItemSubrole = "AXTrashDockItem";
inline constexpr const char* SeparatorDockItemSubrole = "AXSeparatorDockItem";
inline constexpr const char* MinimizedWindowDockItemSubrole = "AXMinimizedWindowDockItem";

// Actions
inline constexpr const char* Press = "AXPress";
inline constexpr const char* Raise = "AXRaise";
inline constexpr const char* ShowMenu = "AXShowMenu";
inline constexpr const char* Cancel = "AXCancel";

// Notifications on an application element
inline constexpr const char* ApplicationActivated = "AXApplicationActivated";
inline constexpr const char* ApplicationDeactivated = "AXApplicationDeactivated";
inline constexpr const char* ApplicationHidden = "AXApplicationHidden";
inline constexpr const char* ApplicationShown = "AXApplicationShown";
inline constexpr const char* WindowCreated = "AXWindowCreated";
inline constexpr const char* MainWindowChanged = "AXMainWindowChanged";
inline constexpr const char* FocusedWindowChanged = "AXFocusedWindowChanged";
// Notifications on a window element
inline constexpr const char* WindowMoved = "AXWindowMoved";
inline constexpr const char* WindowResized = "AXWindowResized";
inline constexpr const char* TitleChanged = "AXTitleChanged";
inline constexpr const char* WindowMiniaturized = "AXWindowMiniaturized";
inline constexpr const char* WindowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr const char* UIElementDestroyed = "AXUIElementDestroyed";

// Menu-item modifier mask ("AXMenuItemCmdModifiers"): 0 is the command key alone.
inline constexpr int MenuItemModifierNone = 0;
inline constexpr int MenuItemModifierShift = 1 << 0;
inline constexpr int MenuItemModifierOption = 1 << 1;
inline constexpr int MenuItemModifierControl = 1 << 2;
inline constexpr int MenuItemModifierNoCommand = 1 << 3;

} // namespace platform::ax
