#pragma once
#include <string>
#include <string_view>

#include "content/page_trust.h"

namespace qh {

// What the main window does when the page asks for a new window, by the
// project's pop-up action. A pop-up window of our own takes the request over;
// every other action ends it.
enum class NewWindowAction { Block, NavigateHere, NewBrowserWindow, DefaultBrowser, PopupWindow };
NewWindowAction NewWindowActionFor(std::wstring_view popupAction);
// Whether "open here" may take the main window to `address`: any frame may
// ask, so only a web address (http, https) or one of the application's own
// pages; never a page on disk, data: or javascript:.
bool OpensHere(std::wstring_view address, const PageTrust& ownPages);

// The window caption after the page's title changed, by the project's title type.
std::wstring CaptionFor(std::wstring_view titleType, const std::wstring& windowTitle,
                        const std::wstring& documentTitle);

// The page's context menu: on an editable field the engine's own menu without
// its inspect items, whatever the project says; else by the project's setting.
enum class ContextMenuChoice { EngineMenuWithoutInspect, None, BrowseMenu, EngineMenu };
ContextMenuChoice ContextMenuChoiceFor(bool editableTarget, std::wstring_view contextMenu);
// An engine menu item that opens the developer tools' inspector.
bool IsInspectMenuItem(std::wstring_view itemName);

// Where the help menu and F1 take the user: nowhere without a website, else by
// the project's pop-up action read as a number (4 when it is none).
enum class HelpAction { None, NavigateHere, NewBrowserWindow, DefaultBrowser };
HelpAction HelpActionFor(std::wstring_view website, int popupAction);

}  // namespace qh
