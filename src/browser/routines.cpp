#include "browser/routines.h"

#include <objbase.h>

#include <algorithm>
#include <bit>
#include <mutex>
#include <vector>

#include "browser/loader/global_loader.h"
#include "common/co_task_string.h"
#include "common/failure.h"
#include "common/log.h"
#include "common/module_path.h"
#include "common/text.h"
#include "ui/dpi.h"

namespace qh {
namespace {

wvstring JoinVersion(unsigned major, unsigned minor, unsigned build, unsigned patch) {
  return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(build) +
         L"." + std::to_wstring(patch);
}

struct NotedRefusals {
  std::mutex lock;
  std::vector<IID> iids;
};

NotedRefusals& Noted() {
  static NotedRefusals noted;
  return noted;
}

// The wrappers ask for every newer version on each event, so an older engine
// refuses the same interfaces again and again: the first refusal of each is
// worth a line, the rest would only grow a log that lives as long as the
// process. A missing optional version is no loader error either.
bool FirstRefusalOf(REFIID aIID) {
  NotedRefusals& noted = Noted();
  std::lock_guard guard(noted.lock);
  if (std::find(noted.iids.begin(), noted.iids.end(), aIID) != noted.iids.end()) return false;
  noted.iids.push_back(aIID);
  return true;
}

}  // namespace

bool RefusalNoted(REFIID aIID) {
  NotedRefusals& noted = Noted();
  std::lock_guard guard(noted.lock);
  return std::find(noted.iids.begin(), noted.iids.end(), aIID) != noted.iids.end();
}

wvstring ExpectedRuntimeVersion() { return JoinVersion(139, 0, 3405, 78); }

wvstring ExpectedLoaderDllVersion() { return JoinVersion(1, 0, 3405, 78); }

TColor EngineColorToColor(uint32_t aColor) { return std::rotr(aColor, 8); }

uint32_t ColorToEngineColor(TColor aColor) { return std::rotl(aColor, 8); }

int GetScreenDpi() { return ui::ScreenDpi(); }

float GetScreenScale() { return static_cast<float>(GetScreenDpi()) / ui::kDesignDpi; }

void OutputDebugMessage(std::wstring_view) {}

bool LogWrapperException(std::wstring_view aWhere) {
  std::wstring line = std::wstring(aWhere) + L" error : " + DescribeCurrentException();
  OutputDebugMessage(line);
  // The hook keeps its lines to itself; a failure at a boundary must still be
  // found in the program's own log.
  DebugLog(line);
  return GlobalLoaderReRaisesExceptions();
}

bool QueryInterfaceWithLog(IUnknown* aObject, REFIID aIID, void** aResult) {
  *aResult = nullptr;
  if (!aObject) return false;
  HRESULT result = aObject->QueryInterface(aIID, aResult);
  if (SUCCEEDED(result)) return true;
  if (!FirstRefusalOf(aIID)) return false;
  wchar_t iid[40] = {};
  StringFromGUID2(aIID, iid, 40);
  DebugLog(L"The QueryInterface call for " + std::wstring(iid) + L" failed. " + L"Error code : 0x" +
           Hex8(static_cast<uint32_t>(result)));
  return false;
}

wvstring EscapeJsonText(std::wstring_view aText) {
  wvstring escaped;
  escaped.reserve(aText.size() + aText.size() / 8);
  for (wchar_t unit : aText) {
    switch (unit) {
      case 8: escaped += L"\\b"; break;
      case 9: escaped += L"\\t"; break;
      case 10: escaped += L"\\n"; break;
      case 12: escaped += L"\\f"; break;
      case 13: escaped += L"\\r"; break;
      case L'"':
      case L'/':
      case L'\\':
        escaped += L'\\';
        escaped += unit;
        break;
      default:
        if (unit < 32 || unit > 126)
          escaped += UnicodeEscape(unit);
        else
          escaped += unit;
    }
  }
  return escaped;
}

wchar_t* StringToCoTaskMem(std::wstring_view aText) {
  return aText.empty() ? nullptr : CoTaskStringCopy(aText);
}

wvstring GetModulePath() {
  std::wstring path = RunningExecutablePath();
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

HMODULE LoadLibraryByFullPath(const wvstring& aPath) {
  return LoadLibraryExW(aPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool FileExists(const wvstring& aPath) {
  DWORD attributes = GetFileAttributesW(aPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HRESULT LastErrorAsHResult() {
  DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

wvstring IncludeTrailingPathDelimiter(wvstring aFolder) {
  if (!aFolder.empty() && aFolder.back() != L'\\') aFolder += L'\\';
  return aFolder;
}

}  // namespace qh
