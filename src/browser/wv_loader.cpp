#include "browser/wv_loader.h"

#include <float.h>

#include <objbase.h>

#include "browser/wv_global_loader.h"
#include "common/log.h"
#include "dialogs/dialog_service.h"

namespace qh {

TWVLoader* GlobalLoaderInstance = nullptr;

void DestroyGlobalLoaderInstance() {
  // Cleared first, so nothing that runs while the loader goes finds a half-freed one.
  TWVLoader* loader = GlobalLoaderInstance;
  GlobalLoaderInstance = nullptr;
  delete loader;
}

bool GlobalLoaderReRaisesExceptions() {
  return GlobalLoaderInstance && GlobalLoaderInstance->ReRaiseExceptions;
}

void AppendGlobalLoaderErrorLog(std::wstring_view aText) {
  if (GlobalLoaderInstance)
    GlobalLoaderInstance->AppendErrorLog(aText);
  else
    qh::DebugLog(aText);
}

TWVLoader::TWVLoader() {
  UpdateDeviceScaleFactor();
  // The engine's code expects floating-point faults to be masked on its thread.
  _controlfp(_MCW_EM, _MCW_EM);
}

TWVLoader::~TWVLoader() {
  UnLoadWebView2Library();
  if (FLocalCOMInitMade) CoUninitialize();
}

wvstring TWVLoader::ErrorMessage() const {
  wvstring message;
  for (const wvstring& line : FErrorLog) message += line + L"\r\n";
  return message;
}

void TWVLoader::AppendErrorLog(std::wstring_view aText) { FErrorLog.emplace_back(aText); }

void TWVLoader::UpdateDeviceScaleFactor() {
  // A NaN counts as "not 0" and is kept.
  FDeviceScaleFactor = ForcedDeviceScaleFactor == 0 ? GetScreenScale() : ForcedDeviceScaleFactor;
}

void TWVLoader::ShowErrorDlg(std::wstring_view aText) const {
  if (ShowMessageDlg) Dialogs().ShowMessage(nullptr, aText, L"Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void TWVLoader::Fail(std::initializer_list<std::wstring_view> aLines, bool aShowDialog) {
  FStatus = wvlsError;
  for (std::wstring_view line : aLines) AppendErrorLog(line);
  // Every box shows the whole log collected so far.
  if (aShowDialog) ShowErrorDlg(ErrorMessage());
}

}  // namespace qh
