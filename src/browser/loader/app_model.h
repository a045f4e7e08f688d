#pragma once
#include <windows.h>

#include <string>

namespace qh {

// The system's package records, as the package function fills its buffer.
struct AppModelPackageVersion {
  UINT16 Revision;
  UINT16 Build;
  UINT16 Minor;
  UINT16 Major;
};

struct AppModelPackageId {
  UINT32 reserved;
  UINT32 processorArchitecture;
  AppModelPackageVersion version;
  PWSTR name;
  PWSTR publisher;
  PWSTR resourceId;
  PWSTR publisherId;
};

struct AppModelPackageInfo {
  UINT32 reserved;
  UINT32 flags;
  PWSTR path;
  PWSTR packageFullName;
  PWSTR packageFamilyName;
  AppModelPackageId packageId;
};

constexpr LONG kAppModelErrorNoPackage = 15700;

// The application-model functions that give the process's application identity
// and package. Only newer systems have them (Wine has none), so they are looked
// up at run time; a test puts its own in their place to reach both roads.
struct AppModelFunctions {
  bool windows8OrLater = false;
  bool windows7OrLater = false;
  LONG(WINAPI* getCurrentApplicationUserModelId)(UINT32* length, PWSTR id) = nullptr;
  HRESULT(WINAPI* getCurrentProcessExplicitAppUserModelID)(PWSTR* id) = nullptr;
  LONG(WINAPI* getCurrentPackageInfo)(UINT32 flags, UINT32* bufferLength, BYTE* buffer,
                                      UINT32* count) = nullptr;
};

AppModelFunctions CurrentAppModelFunctions();

class ScopedAppModelFunctions {
public:
  explicit ScopedAppModelFunctions(const AppModelFunctions& replacement);
  ~ScopedAppModelFunctions();
  ScopedAppModelFunctions(const ScopedAppModelFunctions&) = delete;
  ScopedAppModelFunctions& operator=(const ScopedAppModelFunctions&) = delete;

private:
  const AppModelFunctions* previous_;
  AppModelFunctions replacement_;
};

// The process's application user model identity; E_NOTIMPL where the system
// cannot tell.
HRESULT GetAppUserModelId(std::wstring& aId);

// The true system version: GetVersionEx answers only what the manifest allows.
OSVERSIONINFOW TrueSystemVersion();

}  // namespace qh
