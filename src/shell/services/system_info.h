#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qh {

// Reads one WMI value as text (ReadWmiValue, or a test's stand-in).
using WmiReader = std::function<std::wstring(std::wstring_view wmiClass, std::wstring_view wmiProperty)>;

// The device identifier once any TSystemInfo of the process has made one; each
// request makes a new TSystemInfo, so this is the cache that lasts.
extern std::wstring GlobalCachedUniqueID;

inline constexpr std::wstring_view kUniqueIdSalt = L"Quillhaven_HostStat_Seed_1987";

// One hardware serial that enters the device identifier, with the marker that
// stands for it when WMI cannot read it.
struct SerialSource {
  std::wstring_view wmiClass;
  std::wstring_view wmiProperty;
  std::wstring_view marker;
};
extern const std::array<SerialSource, 5> kSerialSources;

struct DeviceIdentifier {
  std::wstring id;
  // False when a serial could not be read: a later request may read it.
  bool cacheable = true;
};

// The identifier from the five serial texts (in kSerialSources order, as WMI
// answered) and the environment's computer and user names.
DeviceIdentifier MakeDeviceIdentifier(std::array<std::wstring, 5> serials, std::wstring_view computerName,
                                      std::wstring_view userName);

// Facts about the machine for the page: WMI values, the environment and the
// device identifier. Lives for one request on the user-interface thread.
class TSystemInfo {
public:
  TSystemInfo();
  explicit TSystemInfo(WmiReader reader);
  ~TSystemInfo();
  TSystemInfo(const TSystemInfo&) = delete;
  TSystemInfo& operator=(const TSystemInfo&) = delete;

  std::wstring GetWMIInfo(std::wstring_view WMIClass, std::wstring_view WMIProperty) const;
  // Lower-case hexadecimal MD5 of the UTF-8 of the values joined without separator.
  static std::wstring GenerateUniqueID(std::span<const std::wstring> Values);
  std::wstring GetSystemUniqueDeviceID();
  // One compact JSON object of strings.
  std::wstring GetSystemInfoJSON();

private:
  bool FInitialized = false;
  std::wstring FCachedUniqueID;
  WmiReader reader_;
};

}  // namespace qh
