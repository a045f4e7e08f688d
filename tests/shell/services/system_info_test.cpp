#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/stop_signal.h"
#include "common/text.h"
#include "shell/services/system_info.h"
#include "shell/services/wmi_value.h"
#include "support/scratch.h"

namespace qh {
namespace {

using Serials = std::array<std::wstring, 5>;

std::wstring Md5(std::wstring_view text) { return TSystemInfo::GenerateUniqueID(std::vector{std::wstring(text)}); }

// Answers every WMI read from a fixed value (or an error text) and records the
// order of the reads.
struct FakeWmi {
  std::wstring answer = L"value";
  std::vector<std::wstring> reads;
  WmiReader Reader() {
    return [this](std::wstring_view wmiClass, std::wstring_view wmiProperty) {
      reads.push_back(std::wstring(wmiClass) + L"." + std::wstring(wmiProperty));
      return answer;
    };
  }
};

// The bound of each value where none stalls: every value answers at once, but
// its thread may start late on a busy machine, and a value past its bound
// would be answered as WMI's failure.
constexpr std::chrono::seconds kAnswerBound(60);

class SystemInfoTest : public testing::Test {
protected:
  SystemInfoTest() { GlobalCachedUniqueID.clear(); }
  ~SystemInfoTest() override { GlobalCachedUniqueID.clear(); }
  test::ScopedEnvironment computer_{L"COMPUTERNAME", L"HOST1"};
  test::ScopedEnvironment user_{L"USERNAME", L"ann"};
};

json::Value ParsedInfo(TSystemInfo& info) {
  std::optional<json::Value> parsed = json::Parse(WideToUtf8(info.GetSystemInfoJSON()));
  if (!parsed || !parsed->IsObject()) throw std::runtime_error("not a JSON object");
  return *parsed;
}

TEST(GenerateUniqueIdTest, Md5OfTheJoinedUtf8) {
  struct Case {
    std::vector<std::wstring> values;
    const wchar_t* digest;
  } cases[] = {
      {{}, L"d41d8cd98f00b204e9800998ecf8427e"},
      {{L"abc"}, L"900150983cd24fb0d6963f7d28e17f72"},
      {{L"a", L"", L"bc"}, L"900150983cd24fb0d6963f7d28e17f72"},
      {{L"message digest"}, L"f96b697d7cb7938d525a2f31aaf161d0"},
      {{L"\u00e9"}, L"66ddcd97cfdeabb2f6fb8a999b4bc76f"},  // two UTF-8 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values.size()));
    EXPECT_EQ(TSystemInfo::GenerateUniqueID(c.values), c.digest);
  }
}

TEST(DeviceIdentifierTest, SerialsMarkersAndTheEnvironment) {
  const std::wstring error = L"Error: WMI call failed (0x80041010)";
  struct Case {
    const char* name;
    Serials serials;
    std::wstring joined;
    bool cacheable;
  } cases[] = {
      {"serials as read", {L"B", L"S", L"P", L"D", L"O"}, L"BSPDO", true},
      {"missing values take part", {L"Not Available", L"S", L"P", L"", L"O"}, L"Not AvailableSPO", true},
      {"one failed read stands as its marker", {L"B", error, L"P", L"D", L"O"}, L"BError_BIOSPDO", false},
      {"all failed: the names in front",
       {error, error, error, error, error},
       L"HOST1annError_ProcessorError_DiskDriveError_OS",
       false},
      {"all markers as text",
       {L"Error_BaseBoard", L"Error_BIOS", L"Error_Processor", L"Error_DiskDrive", L"Error_OS"},
       L"HOST1annError_ProcessorError_DiskDriveError_OS",
       false},
      {"four failed, one read",
       {error, error, error, error, L"O"},
       L"Error_BaseBoardError_BIOSError_ProcessorError_DiskDriveO",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceIdentifier identifier = MakeDeviceIdentifier(c.serials, L"HOST1", L"ann");
    EXPECT_EQ(identifier.id, Md5(c.joined));
    EXPECT_EQ(identifier.cacheable, c.cacheable);
  }
}

TEST_F(SystemInfoTest, ReadsSerialsThenMembersInTableOrder) {
  FakeWmi wmi;
  TSystemInfo info(wmi.Reader(), kAnswerBound);
  json::Value object = ParsedInfo(info);
  const std::vector<std::wstring> expectedReads = {
      L"Win32_BaseBoard.SerialNumber",          L"Win32_BIOS.SerialNumber",
      L"Win32_Processor.ProcessorId",           L"Win32_DiskDrive.SerialNumber",
      L"Win32_OperatingSystem.SerialNumber",    L"Win32_OperatingSystem.Caption",
      L"Win32_OperatingSystem.Version",         L"Win32_Processor.Name",
      L"Win32_Processor.Architecture",          L"Win32_BaseBoard.Manufacturer",
      L"Win32_BIOS.SMBIOSBIOSVersion",          L"Win32_ComputerSystem.TotalPhysicalMemory",
      L"Win32_OperatingSystem.FreePhysicalMemory", L"Win32_ComputerSystem.SystemType",
  };
  EXPECT_EQ(wmi.reads, expectedReads);

  const char* names[] = {"uniqueSystemId",   "computerName",          "userName",
                         "osName",           "osVersion",             "processorName",
                         "processorArchitecture", "baseBoardManufacturer", "biosVersion",
                         "totalPhysicalMemory",   "availablePhysicalMemory", "systemType",
                         "systemDirectory",  "windowsDirectory"};
  ASSERT_EQ(object.Members().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(object.Members()[i].name, names[i]);
    EXPECT_TRUE(object.Members()[i].value.IsString()) << names[i];
  }
  const std::wstring identifier = Md5(L"valuevaluevaluevaluevalue");
  EXPECT_EQ(object.Find("uniqueSystemId")->WideText(), Md5(identifier + L"Quillhaven_HostStat_Seed_1987"));
  EXPECT_EQ(object.Find("computerName")->WideText(), L"HOST1");
  EXPECT_EQ(object.Find("osName")->WideText(), L"value");
}

TEST_F(SystemInfoTest, EnvironmentMembers) {
  test::ScopedEnvironment user(L"USERNAME", L"a\"b\\c");
  test::ScopedEnvironment computer(L"COMPUTERNAME", nullptr);
  test::ScopedEnvironment root(L"SystemRoot", nullptr);
  test::ScopedEnvironment windows(L"windir", L"C:\\windows");
  FakeWmi wmi;
  TSystemInfo info(wmi.Reader(), kAnswerBound);
  json::Value object = ParsedInfo(info);  // still valid JSON
  EXPECT_EQ(object.Find("userName")->WideText(), L"a\"b\\c");
  EXPECT_EQ(object.Find("computerName")->WideText(), L"Not Available");
  EXPECT_EQ(object.Find("systemDirectory")->WideText(), L"Not Available");
  EXPECT_EQ(object.Find("windowsDirectory")->WideText(), L"C:\\windows");

  test::ScopedEnvironment rootSet(L"SystemRoot", L"D:\\win");
  EXPECT_EQ(ParsedInfo(info).Find("systemDirectory")->WideText(), L"D:\\win\\system32");
}

TEST_F(SystemInfoTest, OneIdentifierPerProcessUnlessMadeFromFailures) {
  FakeWmi wmi;
  std::wstring first;
  {
    TSystemInfo info(wmi.Reader(), kAnswerBound);
    first = info.GetSystemUniqueDeviceID();
  }
  EXPECT_EQ(first, GlobalCachedUniqueID);
  wmi.answer = L"changed";
  wmi.reads.clear();
  TSystemInfo later(wmi.Reader(), kAnswerBound);
  EXPECT_EQ(later.GetSystemUniqueDeviceID(), first);
  EXPECT_TRUE(wmi.reads.empty());

  // A failing WMI gives an identifier for this request only.
  GlobalCachedUniqueID.clear();
  FakeWmi failing;
  failing.answer = L"Error: down";
  TSystemInfo whileDown(failing.Reader(), kAnswerBound);
  const std::wstring fallback = whileDown.GetSystemUniqueDeviceID();
  EXPECT_EQ(fallback, Md5(L"HOST1annError_ProcessorError_DiskDriveError_OS"));
  EXPECT_TRUE(GlobalCachedUniqueID.empty());
  whileDown.GetSystemUniqueDeviceID();
  EXPECT_EQ(failing.reads.size(), 10u);  // read again, not served from a cache
}

TEST_F(SystemInfoTest, AReaderThatThrowsGivesAnErrorText) {
  TSystemInfo info([](std::wstring_view, std::wstring_view) -> std::wstring { throw std::runtime_error("boom"); },
                   kAnswerBound);
  EXPECT_EQ(info.GetWMIInfo(L"Win32_BIOS", L"SerialNumber"), L"Error: boom");
}

// The bound of a value in the tests below: every value that does not stall must
// be read within it, on a thread of its own, however busy the machine is.
// A thread's start alone took more than three seconds with every core busy.
constexpr std::chrono::milliseconds kStallBound(10000);
// A request's budget in those tests: room for the stalled values' bounds, so
// that each stall is answered at its own bound and not at the budget's end.
constexpr std::chrono::milliseconds kStallBudget = 3 * kStallBound;

// A value whose provider stalls is answered as WMI's failure once its bound has
// passed, and the values after it are still read; a stalled serial makes the
// identifier one that is not kept.
TEST_F(SystemInfoTest, AStalledValueIsAnsweredAtItsBound) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  TSystemInfo info(
      [released](std::wstring_view wmiClass, std::wstring_view) {
        if (wmiClass == L"Win32_BIOS") released.wait();
        return std::wstring(L"value");
      },
      kStallBound, kStallBudget);
  const auto start = std::chrono::steady_clock::now();
  const json::Value parsed = ParsedInfo(info);
  const auto took = std::chrono::steady_clock::now() - start;
  release->set_value();
  EXPECT_EQ(parsed.Find("biosVersion")->WideText(), L"Error: No answer within 10000 ms");
  EXPECT_EQ(parsed.Find("osName")->WideText(), L"value");
  EXPECT_EQ(parsed.Find("systemType")->WideText(), L"value");
  EXPECT_EQ(parsed.Find("uniqueSystemId")->WideText(),
            Md5(Md5(L"valueError_BIOSvaluevaluevalue") + std::wstring(kUniqueIdSalt)));
  EXPECT_TRUE(GlobalCachedUniqueID.empty());
  // Two stalled values, a bound each, and no more than a generous guard.
  EXPECT_GE(took, 2 * kStallBound);
  EXPECT_LT(took, std::chrono::seconds(90));
}

// A request has one budget for all its values: when every value stalls, the
// waits end with the budget and the values after it are answered unread, so
// a provider that connects and then stalls holds the request for the budget,
// not a bound per value.
TEST_F(SystemInfoTest, ARequestsValuesShareOneBudget) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto entries = std::make_shared<std::atomic<int>>(0);
  TSystemInfo info(
      [released, entries](std::wstring_view, std::wstring_view) {
        entries->fetch_add(1);
        released.wait();
        return std::wstring(L"value");
      },
      std::chrono::milliseconds(200), std::chrono::milliseconds(500));
  const json::Value parsed = ParsedInfo(info);
  release->set_value();
  // 200 ms, 200 ms, then the 100 ms left (a wait that ends a little early may
  // leave a moment for one more).
  EXPECT_GE(entries->load(), 3);
  EXPECT_LE(entries->load(), 4);
  EXPECT_EQ(parsed.Find("osName")->WideText(), L"Error: No answer within 500 ms for the request");
  EXPECT_EQ(parsed.Find("systemType")->WideText(), L"Error: No answer within 500 ms for the request");
  EXPECT_TRUE(GlobalCachedUniqueID.empty());
}

// A stop (the close's) ends every wait at once, however long the bound, and no
// read starts after it: only the one under way when it came was entered.
TEST_F(SystemInfoTest, AStopEndsTheWaits) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto entry = std::make_shared<std::promise<void>>();
  auto entries = std::make_shared<std::atomic<int>>(0);
  TSystemInfo info(
      [released, entry, entries](std::wstring_view, std::wstring_view) {
        if (entries->fetch_add(1) == 0) entry->set_value();
        released.wait();
        return std::wstring(L"value");
      },
      std::chrono::minutes(10));
  StopSignal stop;
  info.StopWith(&stop);
  std::thread stopper([&stop, entered = entry->get_future()] {
    entered.wait();
    stop.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const json::Value parsed = ParsedInfo(info);
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  release->set_value();
  EXPECT_EQ(parsed.Find("osName")->WideText(), L"Error: Stopped");
  EXPECT_EQ(entries->load(), 1);
  EXPECT_LT(took, std::chrono::seconds(60));  // not the ten minutes of the bound
}

// Requests that meet a stalled provider leave one thread behind on it, not one
// each: while the first is stalled, a later request answers that value as no
// answer without reading it again, and reads every other value as usual. Once
// the stalled read answers, the value is read again.
TEST_F(SystemInfoTest, AStalledValueLeavesOneThreadBehindAcrossRequests) {
  auto release = std::make_shared<std::promise<void>>();
  const std::shared_future<void> released = release->get_future().share();
  struct Entries {
    std::mutex lock;
    std::map<std::wstring, int> byValue;
    int Of(const std::wstring& value) {
      std::lock_guard<std::mutex> held(lock);
      return byValue[value];
    }
  };
  auto entries = std::make_shared<Entries>();
  const ScopedWmiReader stalled(
      [released, entries](std::wstring_view wmiClass, std::wstring_view wmiProperty) {
        {
          std::lock_guard<std::mutex> held(entries->lock);
          ++entries->byValue[std::wstring(wmiClass) + L"." + std::wstring(wmiProperty)];
        }
        if (wmiProperty == L"SMBIOSBIOSVersion") released.wait();
        return std::wstring(L"value");
      },
      kStallBound, kStallBudget);
  for (int request = 1; request <= 2; ++request) {
    SCOPED_TRACE(request);
    TSystemInfo info;
    const json::Value parsed = ParsedInfo(info);
    EXPECT_EQ(parsed.Find("biosVersion")->WideText(), L"Error: No answer within 10000 ms");
    EXPECT_EQ(parsed.Find("osName")->WideText(), L"value");
  }
  EXPECT_EQ(entries->Of(L"Win32_BIOS.SMBIOSBIOSVersion"), 1);
  EXPECT_EQ(entries->Of(L"Win32_ComputerSystem.SystemType"), 2);

  release->set_value();
  std::wstring answer;
  for (int tries = 0; tries < 1200 && answer != L"value"; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    answer = TSystemInfo().GetWMIInfo(L"Win32_BIOS", L"SMBIOSBIOSVersion");
  }
  EXPECT_EQ(answer, L"value");
}

// A thread that chose the multi-threaded apartment keeps its COM after a
// TSystemInfo came and went: only a successful initialise is undone.
TEST(SystemInfoComTest, LeavesAnotherApartmentAlone) {
  HRESULT afterwards = E_FAIL;
  std::thread worker([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    { TSystemInfo info([](std::wstring_view, std::wstring_view) { return std::wstring(L"x"); }); }
    afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // S_FALSE: still initialised
    if (SUCCEEDED(afterwards)) CoUninitialize();
    CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(afterwards, S_FALSE);
}

// One connection serves a request's reads, a failing one among them.
TEST(WmiValueTest, RealValuesAndErrors) {
  WmiConnection connection;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  const std::wstring caption = connection.Read(L"Win32_OperatingSystem", L"Caption", deadline);
  EXPECT_FALSE(caption.empty());
  EXPECT_FALSE(StartsWith(caption, L"Error: ")) << caption;
  EXPECT_EQ(connection.Read(L"Win32_NoSuchClass", L"Name", deadline), L"Error: Invalid class (0x80041010)");
  const std::wstring architecture = connection.Read(L"Win32_Processor", L"Architecture", deadline);
  EXPECT_FALSE(architecture.empty());
  EXPECT_EQ(architecture.find_first_not_of(L"0123456789"), std::wstring::npos) << architecture;
}

TEST(WmiValueTest, RealSystemInformation) {
  GlobalCachedUniqueID.clear();
  std::wstring first, second;
  {
    TSystemInfo info;
    std::optional<json::Value> object = json::Parse(WideToUtf8(info.GetSystemInfoJSON()));
    ASSERT_TRUE(object && object->IsObject());
    first = object->Find("uniqueSystemId")->WideText();
  }
  {
    TSystemInfo info;
    second = json::Parse(WideToUtf8(info.GetSystemInfoJSON()))->Find("uniqueSystemId")->WideText();
  }
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first, second);
  GlobalCachedUniqueID.clear();
}

}  // namespace
}  // namespace qh
