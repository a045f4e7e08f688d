#include "shell/services/system_info.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "common/detached_thread.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/stop_signal.h"
#include "common/unique_handle.h"
#include "common/text.h"
#include "content/crypto_library.h"
#include "shell/services/wmi_value.h"

namespace qh {

std::wstring GlobalCachedUniqueID;

const std::array<SerialSource, 5> kSerialSources{{
    {L"Win32_BaseBoard", L"SerialNumber", L"Error_BaseBoard"},
    {L"Win32_BIOS", L"SerialNumber", L"Error_BIOS"},
    {L"Win32_Processor", L"ProcessorId", L"Error_Processor"},
    {L"Win32_DiskDrive", L"SerialNumber", L"Error_DiskDrive"},
    {L"Win32_OperatingSystem", L"SerialNumber", L"Error_OS"},
}};

namespace {

// The page's members after uniqueSystemId and the two names, in the order they
// are read and written.
struct WmiMember {
  std::string_view name;
  std::wstring_view wmiClass;
  std::wstring_view wmiProperty;
};
constexpr WmiMember kWmiMembers[] = {
    {"osName", L"Win32_OperatingSystem", L"Caption"},
    {"osVersion", L"Win32_OperatingSystem", L"Version"},
    {"processorName", L"Win32_Processor", L"Name"},
    {"processorArchitecture", L"Win32_Processor", L"Architecture"},
    {"baseBoardManufacturer", L"Win32_BaseBoard", L"Manufacturer"},
    {"biosVersion", L"Win32_BIOS", L"SMBIOSBIOSVersion"},
    {"totalPhysicalMemory", L"Win32_ComputerSystem", L"TotalPhysicalMemory"},
    {"availablePhysicalMemory", L"Win32_OperatingSystem", L"FreePhysicalMemory"},
    {"systemType", L"Win32_ComputerSystem", L"SystemType"},
};

std::wstring OrNotAvailable(std::wstring value) {
  return value.empty() ? std::wstring(kNotAvailable) : value;
}

std::wstring Md5OfText(std::wstring_view text) { return Md5Hex(WideToUtf8(text)); }

}  // namespace

DeviceIdentifier MakeDeviceIdentifier(std::array<std::wstring, 5> serials, std::wstring_view computerName,
                                      std::wstring_view userName) {
  // A WMI failure's text names the moment's error, not the machine: it stands as
  // its marker, and an identifier made from a marker is not kept, so that a
  // passing failure does not fix a wrong identifier for the rest of the process.
  size_t markers = 0;
  for (size_t i = 0; i < serials.size(); ++i) {
    if (StartsWith(serials[i], kWmiErrorPrefix)) serials[i] = kSerialSources[i].marker;
    if (serials[i] == kSerialSources[i].marker) ++markers;
  }
  if (markers == serials.size()) {
    serials[0] = computerName;
    serials[1] = userName;
  }
  return {TSystemInfo::GenerateUniqueID(serials), markers == 0};
}

// The values whose thread a request stopped waiting for and that have not
// answered yet. While one is here its provider is taken as stalled: a later
// request answers that value at once as no answer instead of leaving one more
// thread behind on it, so a stalled provider holds one thread per value (more
// only while requests overlap). A value leaves as soon as its thread answers.
class LeftBehindReads {
public:
  bool Holds(const std::wstring& key) const {
    std::lock_guard<std::mutex> held(lock_);
    return counts_.contains(key);
  }
  void Add(const std::wstring& key) {
    std::lock_guard<std::mutex> held(lock_);
    ++counts_[key];
  }
  void Remove(const std::wstring& key) noexcept {
    std::lock_guard<std::mutex> held(lock_);
    const auto found = counts_.find(key);
    if (found != counts_.end() && --found->second == 0) counts_.erase(found);
  }

private:
  mutable std::mutex lock_;
  std::map<std::wstring, int> counts_;
};

namespace {

// A test's reader stalls only as that test makes it, so it keeps its own record
// of what it left behind, apart from WMI's.
struct Replacement {
  WmiReader reader;
  std::chrono::milliseconds longest;
  std::chrono::milliseconds budget;
  std::shared_ptr<LeftBehindReads> leftBehind = std::make_shared<LeftBehindReads>();
};
std::optional<Replacement> replacement;

// One process, one WMI: what a request left behind stalls the next one too.
std::shared_ptr<LeftBehindReads> WmiLeftBehind() {
  static const auto reads = std::make_shared<LeftBehindReads>();
  return reads;
}

// Each read's rows are waited for no longer than the read's own bound, so that
// a provider that keeps them does not hold the thread for good.
WmiReader OneConnection(std::chrono::milliseconds longest) {
  auto connection = std::make_shared<WmiConnection>();
  return [connection, longest](std::wstring_view wmiClass, std::wstring_view wmiProperty) {
    return connection->Read(wmiClass, wmiProperty, std::chrono::steady_clock::now() + longest);
  };
}

std::wstring ErrorText(std::wstring_view message) { return std::wstring(kWmiErrorPrefix) + std::wstring(message); }

std::wstring NoAnswerText(std::chrono::milliseconds longest, std::wstring_view what = {}) {
  return ErrorText(L"No answer within " + std::to_wstring(longest.count()) + L" ms" + std::wstring(what));
}

// One read as text on the calling thread; nothing leaves it.
std::wstring ReadAsText(const WmiReader& reader, std::wstring_view wmiClass, std::wstring_view wmiProperty) noexcept {
  try {
    try {
      return reader(wmiClass, wmiProperty);
    } catch (const std::exception& error) {
      return ErrorText(Utf8ToWide(error.what()));
    } catch (...) {
      return ErrorText(DescribeCurrentException());
    }
  } catch (...) {
    return std::wstring();  // not even the error's text could be made
  }
}

// What a read's thread hands back; shared, as a thread left behind outlives
// the request.
struct PendingValue {
  UniqueHandle answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::mutex lock;
  std::optional<std::wstring> value;
  bool leftBehind = false;  // recorded in the LeftBehindReads
};

}  // namespace

ScopedWmiReader::ScopedWmiReader(WmiReader reader, std::chrono::milliseconds longest,
                                 std::chrono::milliseconds budget) {
  replacement = Replacement{std::move(reader), longest, budget};
}
ScopedWmiReader::~ScopedWmiReader() { replacement.reset(); }

TSystemInfo::TSystemInfo()
    : TSystemInfo(replacement ? replacement->reader : OneConnection(kWmiValueLongest),
                  replacement ? replacement->longest : kWmiValueLongest,
                  replacement ? replacement->budget : kWmiRequestLongest,
                  replacement ? replacement->leftBehind : WmiLeftBehind()) {}

TSystemInfo::TSystemInfo(WmiReader reader, std::chrono::milliseconds longest, std::chrono::milliseconds budget)
    : TSystemInfo(std::move(reader), longest, budget, std::make_shared<LeftBehindReads>()) {}

TSystemInfo::TSystemInfo(WmiReader reader, std::chrono::milliseconds longest, std::chrono::milliseconds budget,
                         std::shared_ptr<LeftBehindReads> leftBehind)
    : reader_(std::move(reader)),
      longest_(longest),
      budget_(budget),
      deadline_(std::chrono::steady_clock::now() + budget),
      leftBehind_(std::move(leftBehind)) {
  // The reads' threads share one connection in the multithreaded apartment;
  // this thread joins it, so that the connection may be let go here too. Only
  // a successful initialise is balanced: a thread already in another apartment
  // answers RPC_E_CHANGED_MODE and must not lose its COM to us.
  FInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

TSystemInfo::~TSystemInfo() {
  reader_ = nullptr;
  if (FInitialized) CoUninitialize();
}

std::wstring TSystemInfo::GetWMIInfo(std::wstring_view WMIClass, std::wstring_view WMIProperty) const {
  // Once stopped, nobody would wait for a new thread: none is started.
  if (stop_ && stop_->Stopped()) return ErrorText(L"Stopped");
  std::wstring key = std::wstring(WMIClass) + L"." + std::wstring(WMIProperty);
  if (leftBehind_->Holds(key)) return NoAnswerText(longest_);
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) return NoAnswerText(budget_, L" for the request");
  // The last value's wait ends with the budget, not a whole bound later.
  const std::chrono::milliseconds wait = std::min(longest_, left);
  auto pending = std::make_shared<PendingValue>();
  if (!pending->answered) return ErrorText(L"No event to wait on");
  try {
    StartDetachedThread([pending, reader = reader_, leftBehind = leftBehind_, key, wmiClass = std::wstring(WMIClass),
                 wmiProperty = std::wstring(WMIProperty)]() mutable noexcept {
      const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
      std::wstring value = ReadAsText(reader, wmiClass, wmiProperty);
      reader = nullptr;  // the connection goes while this thread still has COM
      if (com) CoUninitialize();
      {
        std::lock_guard<std::mutex> held(pending->lock);
        pending->value = std::move(value);
        if (pending->leftBehind) leftBehind->Remove(key);
      }
      SetEvent(pending->answered.get());
    });
  } catch (const std::exception& error) {
    return ErrorText(Utf8ToWide(error.what()));
  }
  const HANDLE answered[] = {pending->answered.get()};
  const DWORD waited = WaitUnlessStopped(answered, static_cast<DWORD>(wait.count()), stop_);
  std::lock_guard<std::mutex> held(pending->lock);
  // An answer that came as the wait ended is an answer all the same.
  if (pending->value) return std::move(*pending->value);
  try {
    leftBehind_->Add(key);
    pending->leftBehind = true;
  } catch (const std::exception&) {
    // Unrecorded, this one thread goes unlimited; the answer stands.
  }
  if (waited == kWaitStopped) return ErrorText(L"Stopped");
  return wait < longest_ ? NoAnswerText(budget_, L" for the request") : NoAnswerText(longest_);
}

std::wstring TSystemInfo::GenerateUniqueID(std::span<const std::wstring> Values) {
  std::wstring joined;
  for (const std::wstring& value : Values) joined += value;
  return Md5OfText(joined);
}

std::wstring TSystemInfo::GetSystemUniqueDeviceID() {
  if (!FCachedUniqueID.empty()) return FCachedUniqueID;
  if (!GlobalCachedUniqueID.empty()) return FCachedUniqueID = GlobalCachedUniqueID;
  const std::wstring computerName = GetEnvironmentText(L"COMPUTERNAME");
  const std::wstring userName = GetEnvironmentText(L"USERNAME");
  try {
    std::array<std::wstring, 5> serials;
    for (size_t i = 0; i < serials.size(); ++i)
      serials[i] = GetWMIInfo(kSerialSources[i].wmiClass, kSerialSources[i].wmiProperty);
    DeviceIdentifier identifier = MakeDeviceIdentifier(std::move(serials), computerName, userName);
    if (identifier.cacheable) FCachedUniqueID = GlobalCachedUniqueID = identifier.id;
    return identifier.id;
  } catch (const std::exception&) {
    return Md5OfText(computerName + userName);
  }
}

std::wstring TSystemInfo::GetSystemInfoJSON() {
  json::Value info = json::Value::Object();
  auto add = [&info](std::string name, std::wstring_view value) {
    info.Add(std::move(name), json::Value::String(value));
  };
  add("uniqueSystemId", Md5OfText(GetSystemUniqueDeviceID() + std::wstring(kUniqueIdSalt)));
  add("computerName", OrNotAvailable(GetEnvironmentText(L"COMPUTERNAME")));
  add("userName", OrNotAvailable(GetEnvironmentText(L"USERNAME")));
  for (const WmiMember& member : kWmiMembers) add(std::string(member.name), GetWMIInfo(member.wmiClass, member.wmiProperty));
  const std::wstring systemRoot = GetEnvironmentText(L"SystemRoot");
  add("systemDirectory", systemRoot.empty() ? std::wstring(kNotAvailable) : systemRoot + L"\\system32");
  add("windowsDirectory", OrNotAvailable(GetEnvironmentText(L"windir")));
  return Utf8ToWide(json::Write(info));
}

}  // namespace qh
