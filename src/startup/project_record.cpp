/*
 * Builds a new TProjectItem from one table of text fields. Each row ties a field's name and member
 * pointer to how a new record fills it, its JSON section and key, and an optional replacement for
 * an empty JSON value. The constructor walks the table and writes each member's default.
 * ProjectTextFields and FindProjectTextField hand the same rows to other code, and
 * ContentPasswordOf chooses between two fields of a built record. The constructor sets only
 * members that have a row, so a text member without one starts empty.
 */
#include "startup/project_record.h"

#include <array>

#include "common/text.h"
#include "startup/project_ids.h"

namespace qh {
namespace {

using S = ProjectSection;
using D = FieldDefault;

// Placeholders for a new record's identity: obviously fictitious on purpose.
constexpr const wchar_t* kPlaceholderAuthor = L"Alex Placeholder";
constexpr const wchar_t* kPlaceholderWebsite = L"https://www.example.com";
constexpr const wchar_t* kPlaceholderEmail = L"contact@example.com";
// Kept as the packaging tool has always written it (U+00C2 U+00A9): stored records
// and pages may compare against this exact text.
constexpr const wchar_t* kDefaultCopyright = L"\u00C2\u00A9 Your Company Name";

// Default text of FJavaScript, FJavaScript2 and FJavaScript3. The lines are joined by CR LF and
// each begins with "//", so a new record's scripts consist of comments only.
constexpr const wchar_t* kScriptBeforeHtml =
    L"// Before <!DOCTYPE>,<html> and <head> tags:\r\n"
    L"// Use Case: Critical setup code that needs to run before any HTML processing\r\n"
    L"// Likely needs custom implementation or very early navigation event\r\n"
    L"// Press F11 for full screen.";
constexpr const wchar_t* kScriptDomLoaded =
    L"// DOM Loaded: Inside <head> code:\r\n"
    L"// Use Case: DOM manipulation, early initialization, before resources load\r\n"
    L"// You need to run your code before images load\r\n"
    L"// You're modifying the DOM structure early\r\n"
    L"// Press F11 for full screen.";
constexpr const wchar_t* kScriptBodyEnd =
    L"// End of <body> code:\r\n"
    L"// Use Case: Final initialization, analytics, page complete action\r\n"
    L"// Page is fully constructed All elements are available\r\n"
    L"// Press F11 for full screen.";

// The member name is stringized with an L prefix, so a row's name is always the member's own
// identifier (FWinWidth gives L"FWinWidth") and cannot drift from the member pointer.
// jsonEmptyValue stays nullptr.
#define QH_FIELD(field, kind, text, section, key) \
  ProjectTextField { L## #field, &TProjectItem::field, kind, text, section, key }
// Same as QH_FIELD, plus the text that an empty JSON value of this field becomes.
#define QH_FIELD_OR(field, kind, text, section, key, emptyValue) \
  ProjectTextField { L## #field, &TProjectItem::field, kind, text, section, key, emptyValue }

// The element type and count are deduced, so adding a row needs no size change. Two rows use
// AppTitle, so FAppTitle and FWinTitle both start as the title passed to the constructor.
// FContentHash uses NewGuid, so it starts different from FGUID.
const std::array kFields = {
    QH_FIELD(FAppTitle, D::AppTitle, L"", S::Project, L"appTitle"),
    QH_FIELD(FTitleType, D::Text, L"0", S::Project, L"titleType"),
    QH_FIELD(FVersion, D::Version, L"", S::Project, L"version"),
    QH_FIELD(FGUID, D::Guid, L"", S::Project, L"guid"),
    QH_FIELD(FContentHash, D::NewGuid, L"", S::Project, L"contentHash"),
    QH_FIELD(FBuilder, D::Text, L"", S::Project, L"builder"),
    QH_FIELD(FAppCompileTime, D::Text, L"", S::Project, L"appCompileTime"),
    QH_FIELD(FAuthor, D::Text, kPlaceholderAuthor, S::Project, L"author"),
    QH_FIELD(FCompany, D::Text, L"Your Company Name", S::Project, L"company"),
    QH_FIELD(FCopyright, D::Text, kDefaultCopyright, S::Project, L"copyright"),
    QH_FIELD(FDescription, D::Text, L"", S::Project, L"description"),
    QH_FIELD(FWebsite, D::Text, kPlaceholderWebsite, S::Project, L"website"),
    QH_FIELD(FEmail, D::Text, kPlaceholderEmail, S::Project, L"email"),
    QH_FIELD(FHomePage, D::Text, L"", S::Project, L"homePage"),
    QH_FIELD(FAppIconFile, D::Text, L"", S::Project, L"appIconFile"),

    QH_FIELD(FWinWidth, D::Text, L"900", S::Window, L"width"),
    QH_FIELD(FWinHeight, D::Text, L"500", S::Window, L"height"),
    QH_FIELD(FWinTitle, D::AppTitle, L"", S::Window, L"title"),
    QH_FIELD(FWinStayOnTop, D::Text, L"False", S::Window, L"stayOnTop"),
    QH_FIELD(FWinShowMinBtn, D::Text, L"True", S::Window, L"showMinBtn"),
    QH_FIELD(FWinShowMaxBtn, D::Text, L"True", S::Window, L"showMaxBtn"),
    QH_FIELD(FWinResizable, D::Text, L"True", S::Window, L"resizable"),
    QH_FIELD(FWinFullScreen, D::Text, L"False", S::Window, L"fullScreen"),
    QH_FIELD(FWinFrameless, D::Text, L"False", S::Window, L"frameless"),

    QH_FIELD(FUseTrayIcon, D::Text, L"False", S::Ui, L"useTrayIcon"),
    QH_FIELD(FStyle, D::Text, L"Charcoal Dark Slate", S::Ui, L"style"),
    QH_FIELD(FBackgroundImg, D::Text, L"", S::Ui, L"backgroundImg"),
    QH_FIELD(FAppMargin, D::Text, L"30", S::Ui, L"appMargin"),
    QH_FIELD(FAboutBackImg, D::Text, L"", S::Ui, L"aboutBackImg"),
    QH_FIELD(FAboutBrandImage, D::Text, L"", S::Ui, L"aboutBrandImage"),
    QH_FIELD(FAboutThanksImage, D::Text, L"", S::Ui, L"aboutThanksImage"),

    QH_FIELD(FAutoPlay, D::Text, L"False", S::Browser, L"autoPlay"),
    QH_FIELD(FDisableWebSecurity, D::Text, L"False", S::Browser, L"disableWebSecurity"),
    QH_FIELD(FBrowserArgs, D::Text, L"", S::Browser, L"browserArgs"),
    QH_FIELD(FClearCache, D::Text, L"False", S::Browser, L"clearCache"),
    QH_FIELD(FDelUserDataFolder, D::Text, L"False", S::Browser, L"delUserDataFolder"),
    QH_FIELD(FUserAgent, D::Text, L"", S::Browser, L"userAgent"),
    QH_FIELD(FBrowserColorScheme, D::Text, L"Auto", S::Browser, L"colorScheme"),
    QH_FIELD(FJavaScript, D::Text, kScriptBeforeHtml, S::Browser, L"javascript"),
    QH_FIELD(FJavaScript2, D::Text, kScriptDomLoaded, S::Browser, L"javascript2"),
    QH_FIELD(FJavaScript3, D::Text, kScriptBodyEnd, S::Browser, L"javascript3"),
    QH_FIELD(FContextMenu, D::Text, L"1", S::Browser, L"contextmenu"),
    QH_FIELD(FUseStatusBar, D::Text, L"False", S::Browser, L"useStatusBar"),
    QH_FIELD(FUseSaveAsDownloader, D::Text, L"False", S::Browser, L"useSaveAsDownloader"),
    QH_FIELD(FZoomFactor, D::Text, L"1.0", S::Browser, L"zoomFactor"),
    QH_FIELD(FUseUrlInput, D::Text, L"False", S::Browser, L"useUrlInput"),
    QH_FIELD_OR(FAllowExternalDrop, D::Text, L"True", S::Browser, L"allowExternalDrop", L"True"),
    QH_FIELD_OR(FAreBrowserAcceleratorKeysEnabled, D::Text, L"True", S::Browser,
                L"areBrowserAcceleratorKeysEnabled", L"True"),

    QH_FIELD(FSaveUserWinPos, D::Text, L"True", S::Advanced, L"saveUserWinPos"),
    QH_FIELD(FCenterWin, D::Text, L"False", S::Advanced, L"centerWin"),
    QH_FIELD(FDeveloper, D::Text, L"False", S::Advanced, L"developer"),
    QH_FIELD(FDisableAboutFrm, D::Text, L"False", S::Advanced, L"disableAboutFrm"),
    QH_FIELD(FAllStyles, D::Text, L"False", S::Advanced, L"allStyles"),
    QH_FIELD(FAllLanguages, D::Text, L"False", S::Advanced, L"allLanguages"),
    QH_FIELD(FEscExit, D::Text, L"False", S::Advanced, L"escExit"),
    QH_FIELD(FMinToTrayOnClose, D::Text, L"False", S::Advanced, L"minToTrayOnClose"),
    QH_FIELD_OR(FStartupBehavior, D::Text, L"0", S::Advanced, L"startupBehavior", L"0"),
    QH_FIELD(FUseStyleFontColor, D::Text, L"", S::Advanced, L"useStyleFontColor"),
    QH_FIELD(FUseShadow, D::Text, L"False", S::Advanced, L"useShadow"),
    QH_FIELD(FShadowColor, D::Text, L"$000C0C0C", S::Advanced, L"shadowColor"),
    QH_FIELD(FShadowAlpha, D::Text, L"200", S::Advanced, L"shadowAlpha"),
    QH_FIELD(FShadowOffsetX, D::Text, L"10", S::Advanced, L"shadowOffsetX"),
    QH_FIELD(FShadowOffsetY, D::Text, L"10", S::Advanced, L"shadowOffsetY"),
    QH_FIELD(FShadowBlur, D::Text, L"5", S::Advanced, L"shadowBlur"),
    QH_FIELD(FPopupAction, D::Text, L"4", S::Advanced, L"popupAction"),
    QH_FIELD(FTargetLanguage, D::Text, L"English", S::Advanced, L"targetLanguage"),
    QH_FIELD(FNoBranding, D::Text, L"False", S::Advanced, L"noBranding"),
    QH_FIELD(FNoThanks, D::Text, L"False", S::Advanced, L"noThanks"),

    QH_FIELD(FOneInstance, D::Text, L"True", S::Compiler, L"oneInstance"),
    QH_FIELD(FWin32, D::Text, L"False", S::Compiler, L"win32"),
    QH_FIELD(FWin64, D::Text, L"True", S::Compiler, L"win64"),

    QH_FIELD(FProjectFilePath, D::Text, L"", S::None, nullptr),
};

#undef QH_FIELD
#undef QH_FIELD_OR

}  // namespace

TMyObject::TMyObject(std::wstring AName, int32_t AValue, std::wstring AContent)
    : FName(std::move(AName)), FValue(AValue), FContent(std::move(AContent)) {}

// The base gets the title as FName, 1 as FValue and the GUID as FContent. For example,
// TProjectItem(L"Demo", L"2.0", L"g1") gives FAppTitle "Demo", FVersion "2.0", FGUID "g1" and
// FWinWidth "900".
TProjectItem::TProjectItem(const std::wstring& AAppTitle, const std::wstring& AVersion,
                           const std::wstring& AGUID)
    : TMyObject(AAppTitle, 1, AGUID) {
  for (const ProjectTextField& field : kFields) {
    // The pointer-to-member picks, in this object, the member named by the row.
    std::wstring& value = this->*field.member;
    // There is no default case, so a kind added to FieldDefault without a case here leaves its
    // fields empty.
    switch (field.defaultKind) {
      case FieldDefault::Text: value = field.defaultText; break;
      case FieldDefault::AppTitle: value = AAppTitle; break;
      case FieldDefault::Version: value = AVersion; break;
      case FieldDefault::Guid: value = AGUID; break;
      // Called once per NewGuid row, so each new record draws its own value.
      case FieldDefault::NewGuid: value = NewGuidString(); break;
    }
  }
}

// A view of the static table, valid for the whole run.
std::span<const ProjectTextField> ProjectTextFields() { return kFields; }

// A linear, case-sensitive comparison against the whole member name, with the "F" included. An
// unknown name gives nullptr, and the first matching row wins.
const ProjectTextField* FindProjectTextField(std::wstring_view name) {
  for (const ProjectTextField& field : kFields)
    if (name == field.name) return &field;
  return nullptr;
}

std::wstring ContentPasswordOf(const TProjectItem& record) {
  // The trim is only for the test; the value returned is untrimmed. A hash of L" " gives FGUID,
  // while L" ab " is returned with its blanks.
  return TrimView(record.FContentHash).empty() ? record.FGUID : record.FContentHash;
}

}  // namespace qh
