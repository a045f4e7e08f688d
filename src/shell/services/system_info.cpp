#include "shell/services/system_info.h"

#include <windows.h>
#include <objbase.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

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

namespace {

struct Replacement {
  WmiReader reader;
  std::chrono::milliseconds longest;
};
std::optional<Replacement> replacement;

// Each read's rows are waited for no longer than the read's own bound, so that
// a provider that keeps them does not hold the thread for good.
WmiReader OneConnection(std::chrono::milliseconds longest) {
  auto connection = std::make_shared<WmiConnection>();
  return [connection, longest](std::wstring_view wmiClass, std::wstring_view wmiProperty) {
    return connection->Read(wmiClass, wmiProperty, std::chrono::steady_clock::now() + longest);
  };
}

std::wstring ErrorText(std::wstring_view message) { return std::wstring(kWmiErrorPrefix) + std::wstring(message); }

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
};

}  // namespace

ScopedWmiReader::ScopedWmiReader(WmiReader reader, std::chrono::milliseconds longest) {
  replacement = Replacement{std::move(reader), longest};
}
ScopedWmiReader::~ScopedWmiReader() { replacement.reset(); }

TSystemInfo::TSystemInfo()
    : TSystemInfo(replacement ? replacement->reader : OneConnection(kWmiValueLongest),
                  replacement ? replacement->longest : kWmiValueLongest) {}

TSystemInfo::TSystemInfo(WmiReader reader, std::chrono::milliseconds longest)
    : reader_(std::move(reader)), longest_(longest) {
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
  auto pending = std::make_shared<PendingValue>();
  if (!pending->answered) return ErrorText(L"No event to wait on");
  try {
    std::thread([pending, reader = reader_, wmiClass = std::wstring(WMIClass),
                 wmiProperty = std::wstring(WMIProperty)]() mutable noexcept {
      const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
      std::wstring value = ReadAsText(reader, wmiClass, wmiProperty);
      reader = nullptr;  // the connection goes while this thread still has COM
      if (com) CoUninitialize();
      {
        std::lock_guard<std::mutex> held(pending->lock);
        pending->value = std::move(value);
      }
      SetEvent(pending->answered.get());
    }).detach();
  } catch (const std::exception& error) {
    return ErrorText(Utf8ToWide(error.what()));
  }
  const HANDLE answered[] = {pending->answered.get()};
  switch (WaitUnlessStopped(answered, static_cast<DWORD>(longest_.count()), stop_)) {
    case WAIT_OBJECT_0: {
      std::lock_guard<std::mutex> held(pending->lock);
      return std::move(*pending->value);
    }
    case kWaitStopped: return ErrorText(L"Stopped");
    default: return ErrorText(L"No answer within " + std::to_wstring(longest_.count()) + L" ms");
  }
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
