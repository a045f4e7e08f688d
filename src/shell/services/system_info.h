#pragma once
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qh {

class StopSignal;
class LeftBehindReads;

// Reads one WMI value as text (WmiConnection::Read, or a test's stand-in).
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

// How long one WMI value may take before it is answered as WMI's failure, so
// that a provider that stalls (a hung disk, a broken repository) holds a request
// no longer than this per value.
inline constexpr std::chrono::milliseconds kWmiValueLongest{5000};
// And how long all of one request's values may take together: a provider that
// stalls on every value would otherwise hold the page's requests a bound per
// value. Values whose turn comes after it are answered as no answer unread.
inline constexpr std::chrono::milliseconds kWmiRequestLongest{10000};

// Facts about the machine for the page: WMI values, the environment and the
// device identifier. Lives for one request on a worker thread.
class TSystemInfo {
public:
  // WMI over one connection for all the object's reads, or the reader a test
  // put in place (ScopedWmiReader).
  TSystemInfo();
  explicit TSystemInfo(WmiReader reader, std::chrono::milliseconds longest = kWmiValueLongest,
                       std::chrono::milliseconds budget = kWmiRequestLongest);
  ~TSystemInfo();
  TSystemInfo(const TSystemInfo&) = delete;
  TSystemInfo& operator=(const TSystemInfo&) = delete;

  // Each read runs on a thread of its own, waited for at most the object's bound
  // and never past the end of its budget, which starts with the object; one
  // that does not answer by then is left behind and answers an error text, and
  // none starts once the budget is spent.
  // While a value's thread of an earlier request is still left behind, the value
  // answers that error text at once and no second thread is started for it.
  std::wstring GetWMIInfo(std::wstring_view WMIClass, std::wstring_view WMIProperty) const;
  // Once `stop` is set, each wait ends at once with an error text and no
  // further read is started (a close does not wait out the bounds); null: no
  // stop.
  void StopWith(const StopSignal* stop) { stop_ = stop; }
  // Lower-case hexadecimal MD5 of the UTF-8 of the values joined without separator.
  static std::wstring GenerateUniqueID(std::span<const std::wstring> Values);
  std::wstring GetSystemUniqueDeviceID();
  // One compact JSON object of strings.
  std::wstring GetSystemInfoJSON();

private:
  TSystemInfo(WmiReader reader, std::chrono::milliseconds longest, std::chrono::milliseconds budget,
              std::shared_ptr<LeftBehindReads> leftBehind);

  bool FInitialized = false;
  std::wstring FCachedUniqueID;
  WmiReader reader_;
  std::chrono::milliseconds longest_;
  std::chrono::milliseconds budget_;
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<LeftBehindReads> leftBehind_;
  const StopSignal* stop_ = nullptr;
};

// A test's reader and bound in place of WMI for every TSystemInfo made
// meanwhile with the plain constructor; they share a record of the values left
// behind, as requests do. An object made with a reader of its own has a record
// of its own.
class ScopedWmiReader {
public:
  ScopedWmiReader(WmiReader reader, std::chrono::milliseconds longest,
                  std::chrono::milliseconds budget = kWmiRequestLongest);
  ~ScopedWmiReader();
  ScopedWmiReader(const ScopedWmiReader&) = delete;
  ScopedWmiReader& operator=(const ScopedWmiReader&) = delete;
};

}  // namespace qh
