#include "shell/services/system_info.h"

#include <windows.h>
#include <objbase.h>

#include <exception>
#include <span>

#include "common/json.h"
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

TSystemInfo::TSystemInfo() : TSystemInfo(ReadWmiValue) {}

TSystemInfo::TSystemInfo(WmiReader reader) : reader_(std::move(reader)) {
  // Only a successful initialise is balanced: a thread already in another
  // apartment answers RPC_E_CHANGED_MODE and must not lose its COM to us.
  FInitialized = SUCCEEDED(CoInitialize(nullptr));
}

TSystemInfo::~TSystemInfo() {
  if (FInitialized) CoUninitialize();
}

std::wstring TSystemInfo::GetWMIInfo(std::wstring_view WMIClass, std::wstring_view WMIProperty) const {
  try {
    return reader_(WMIClass, WMIProperty);
  } catch (const std::exception& error) {
    return std::wstring(kWmiErrorPrefix) + Utf8ToWide(error.what());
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
