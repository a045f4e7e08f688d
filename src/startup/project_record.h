#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace qh {

class TMyObject {
public:
  TMyObject(std::wstring AName, int32_t AValue, std::wstring AContent);
  virtual ~TMyObject() = default;

  std::wstring FName;
  int32_t FValue = 0;
  std::wstring FContent;
};

// The packaged application's record. Switches hold "True"/"False", numbers decimal
// text and colours "$" + hex digits; each reader applies its own comparison.
class TProjectItem : public TMyObject {
public:
  TProjectItem(const std::wstring& AAppTitle, const std::wstring& AVersion,
               const std::wstring& AGUID);

  // Packaging side (src/project_editing, which the runtime does not link): the
  // folders and files derived from the home page and the project file. They
  // throw qh::Failure when a derived folder is missing or empty.
  std::wstring GetProjectRoot() const;
  std::wstring GetSourceZipFile() const;
  std::wstring GetOutputExeFile() const;

  std::wstring FAppTitle;
  std::wstring FProjectFilePath;
  std::wstring FVersion;
  std::wstring FGUID;
  std::wstring FBuilder;
  std::wstring FCompany;
  std::wstring FAuthor;
  std::wstring FCopyright;
  std::wstring FDescription;
  std::wstring FWebsite;
  std::wstring FEmail;
  std::wstring FHomePage;
  std::wstring FAppIconFile;
  std::wstring FWinWidth;
  std::wstring FWinHeight;
  std::wstring FWinTitle;
  std::wstring FWinStayOnTop;
  std::wstring FWinShowMinBtn;
  std::wstring FWinShowMaxBtn;
  std::wstring FWinResizable;
  std::wstring FWinFullScreen;
  std::wstring FWinFrameless;
  std::wstring FUseTrayIcon;
  std::wstring FStyle;
  std::wstring FBackgroundImg;
  std::wstring FAppMargin;
  std::wstring FAboutBackImg;
  std::wstring FAboutBrandImage;
  std::wstring FAboutThanksImage;
  std::wstring FAutoPlay;
  std::wstring FDisableWebSecurity;
  std::wstring FSaveUserWinPos;
  std::wstring FCenterWin;
  std::wstring FBrowserArgs;
  std::wstring FClearCache;
  std::wstring FDelUserDataFolder;
  std::wstring FDeveloper;
  std::wstring FDisableAboutFrm;
  std::wstring FAllStyles;
  std::wstring FAllLanguages;
  std::wstring FEscExit;
  std::wstring FMinToTrayOnClose;
  std::wstring FStartupBehavior;
  std::wstring FUseStyleFontColor;
  std::wstring FUseShadow;
  std::wstring FShadowColor;
  std::wstring FShadowAlpha;
  std::wstring FShadowOffsetY;
  std::wstring FShadowOffsetX;
  std::wstring FShadowBlur;
  std::wstring FPopupAction;
  std::wstring FUserAgent;
  std::wstring FTargetLanguage;
  std::wstring FBrowserColorScheme;
  std::wstring FNoBranding;
  std::wstring FNoThanks;
  std::wstring FJavaScript;
  std::wstring FJavaScript2;
  std::wstring FJavaScript3;
  std::wstring FContextMenu;
  std::wstring FTitleType;
  std::wstring FOneInstance;
  std::wstring FWin32;
  std::wstring FWin64;
  std::wstring FUseStatusBar;
  std::wstring FUseSaveAsDownloader;
  std::wstring FZoomFactor;
  std::wstring FUseUrlInput;
  bool FRequireInternet = true;
  std::wstring FContentHash;
  std::wstring FAppCompileTime;
  std::wstring FAllowExternalDrop;
  std::wstring FAreBrowserAcceleratorKeysEnabled;
};

// Where a text field sits in the project JSON: directly in "project" or in one of
// its section objects. Fields that the JSON does not carry have no section.
enum class ProjectSection { None, Project, Window, Ui, Browser, Advanced, Compiler };

// How a new record fills a field.
enum class FieldDefault { Text, AppTitle, Version, Guid, NewGuid };

struct ProjectTextField {
  const wchar_t* name;                 // the field's name, e.g. L"FWinWidth"
  std::wstring TProjectItem::*member;
  FieldDefault defaultKind;
  const wchar_t* defaultText;          // for FieldDefault::Text
  ProjectSection section;
  const wchar_t* jsonKey;              // nullptr when section is None
  // What an empty value read from the JSON becomes, for the few fields whose
  // readers cannot live with an empty text; nullptr keeps it empty.
  const wchar_t* jsonEmptyValue = nullptr;
};

// Every text field of TProjectItem, one row each: grouped by JSON section in the
// record reader's order ("project", "window", "ui", "browser", "advanced",
// "compiler"), then the fields the JSON does not carry. The record's readers,
// writers and the editing-form binding all walk this one table.
std::span<const ProjectTextField> ProjectTextFields();
const ProjectTextField* FindProjectTextField(std::wstring_view name);

// The password of the enciphered content (archive entries and content files):
// the content hash exactly as stored, blanks included, unless it is blank; then
// the GUID.
std::wstring ContentPasswordOf(const TProjectItem& record);

}  // namespace qh
