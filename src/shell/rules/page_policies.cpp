/*
 * Maps the project's text settings (pop-up action, title type, context menu) and page requests to
 * the main window's choices. Each map is a fixed table or a chain of comparisons, with a default
 * for any value it does not recognise.
 */
#include "shell/rules/page_policies.h"

#include <array>

namespace qh {
namespace {

struct NewWindowRow {
  const wchar_t* popupAction;
  NewWindowAction action;
};

constexpr std::array kNewWindowRows = {
    NewWindowRow{L"1", NewWindowAction::Block},
    NewWindowRow{L"2", NewWindowAction::NavigateHere},
    NewWindowRow{L"3", NewWindowAction::NewBrowserWindow},
    NewWindowRow{L"4", NewWindowAction::DefaultBrowser},
    NewWindowRow{L"5", NewWindowAction::PopupWindow},
};

}  // namespace

bool OpensHere(std::wstring_view address, const PageTrust& ownPages) {
  const std::wstring origin = WebOrigin(address);
  // Only the origin's scheme is checked for web addresses; anything else opens here only if
  // ownPages trusts the full address.
  if (origin.starts_with(L"http://") || origin.starts_with(L"https://")) return true;
  return ownPages.Trusts(address);
}

NewWindowAction NewWindowActionFor(std::wstring_view popupAction) {
  for (const NewWindowRow& row : kNewWindowRows)
    if (popupAction == row.popupAction) return row.action;
  // An empty or unknown pop-up action opens in the default browser.
  return NewWindowAction::DefaultBrowser;
}

std::wstring CaptionFor(std::wstring_view titleType, const std::wstring& windowTitle,
                        const std::wstring& documentTitle) {
  if (titleType == L"1") return documentTitle;
  // Example: window "App" and document "Home" give "App : Home". A type other than "1" or "2"
  // shows the window title alone.
  if (titleType == L"2") return windowTitle + L" : " + documentTitle;
  return windowTitle;
}

ContextMenuChoice ContextMenuChoiceFor(bool editableTarget, std::wstring_view contextMenu) {
  // The editable check comes first, so a project setting of "0" cannot remove the menu on a field.
  if (editableTarget) return ContextMenuChoice::EngineMenuWithoutInspect;
  if (contextMenu == L"0") return ContextMenuChoice::None;
  if (contextMenu == L"1") return ContextMenuChoice::BrowseMenu;
  return ContextMenuChoice::EngineMenu;
}

bool IsInspectMenuItem(std::wstring_view itemName) {
  // A substring match anywhere in the name, in exactly these two capitalisations.
  return itemName.find(L"Inspect") != std::wstring_view::npos || itemName.find(L"inspect") != std::wstring_view::npos;
}

// The numbers follow the pop-up action table: 1 does nothing, 2 opens here, 3 opens a new browser
// window, and 5 or any other number goes to the default browser.
HelpAction HelpActionFor(std::wstring_view website, int popupAction) {
  if (website.empty()) return HelpAction::None;
  switch (popupAction) {
    case 1: return HelpAction::None;
    case 2: return HelpAction::NavigateHere;
    case 3: return HelpAction::NewBrowserWindow;
    default: return HelpAction::DefaultBrowser;
  }
}

}  // namespace qh
