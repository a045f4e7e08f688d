// The packaged program at two screen scales, looked at from outside: the page
// area, its margin and the about box grow with the scale, and so does the about
// box's text; a window place stored at one scale opens at the same share of
// the layout at the other.
//
// Wine takes the screen's scale from the prefix's HKCU\Control Panel\Desktop
// value LogPixels, read by each process as it starts (the server keeps running):
// the test sets it, starts the program, and puts back the value it found. Every process
// started meanwhile would read it, so this test program runs alone (RUN_SERIAL).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <tuple>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/crafted_pictures.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "ui/gdi.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";
constexpr const wchar_t* kLogPixels = L"LogPixels";

// Where the value the prefix had before a scale was set is noted ("none" when
// it had none) until it is back: a test program killed in the middle leaves the
// note, and the next test, or the next run of the suite, puts that value back.
constexpr const wchar_t* kFoundNoteKey = L"Software\\QuillhavenTestScreenScale";
constexpr const wchar_t* kFoundNote = L"Found";

std::optional<DWORD> ReadDpi() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

void WriteDpi(std::optional<DWORD> dpi) {
  if (dpi) {
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &*dpi, sizeof *dpi),
              ERROR_SUCCESS);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
  }
}

// The note's value: nothing when there is no note, an empty optional inside
// when the prefix had no value.
std::optional<std::optional<DWORD>> ReadFoundNote() {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, kFoundNoteKey, kFoundNote, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  if (std::wstring_view(text) == L"none") return std::optional<DWORD>();
  return std::optional<DWORD>(static_cast<DWORD>(wcstoul(text, nullptr, 10)));
}

// The screen's scale for processes started while it lives; the value the
// prefix had (or none) afterwards.
class ScopedScreenDpi {
public:
  explicit ScopedScreenDpi(DWORD dpi) {
    if (auto left = ReadFoundNote()) WriteDpi(*left);
    found_ = ReadDpi();
    const std::wstring note = found_ ? std::to_wstring(*found_) : L"none";
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kFoundNoteKey, kFoundNote, REG_SZ, note.c_str(),
                              static_cast<DWORD>((note.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    WriteDpi(dpi);
  }
  ~ScopedScreenDpi() {
    WriteDpi(found_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kFoundNoteKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kFoundNoteKey);
  }
  ScopedScreenDpi(const ScopedScreenDpi&) = delete;
  ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;

private:
  std::optional<DWORD> found_;
};

using test::ProcessOf;

HWND FindChild(HWND parent, const wchar_t* windowClass) {
  struct Search {
    const wchar_t* windowClass;
    HWND found = nullptr;
  } search{windowClass};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (wcscmp(name, search->windowClass) != 0) return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

SIZE WindowSize(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The height of the black ink in a band of the window's client area, read from
// the screen: the about box draws its title in black and nothing else there.
int InkHeight(HWND window, const RECT& band) {
  POINT origin{band.left, band.top};
  ClientToScreen(window, &origin);
  const int width = band.right - band.left, height = band.bottom - band.top;
  ui::MemoryCanvas canvas(width, height);
  {
    ui::ScreenDC screen;
    BitBlt(canvas.dc(), 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
  }
  GdiFlush();
  const DWORD* pixels = canvas.Bits();
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((pixels[y * width + x] & 0xFFFFFF) == 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

struct Look {
  SIZE mainClient{};
  SIZE pageArea{};
  SIZE aboutBox{};
  SIZE aboutButton{};
  int titleInk = 0;
};

class ScaleProgramTest : public testing::Test {
protected:
  // Runs the packaged program with the screen at `dpi` until its about box
  // shows, and reads the windows.
  Look LookAt(DWORD dpi) {
    ScopedScreenDpi scale(dpi);
    const std::wstring caption = L"Scale Qg 1.0";
    std::vector<std::pair<std::wstring, std::wstring>> environment = test::StandinProgramEnvironment(folder_.path());
    environment.emplace_back(L"QH_TEST_DIALOGS_HOLD", L"MODALFORM: " + caption);
    test::ChildProcess child(program_, {}, environment);
    EXPECT_TRUE(child.started());
    Look look;
    HWND main = nullptr, about = nullptr, page = nullptr, button = nullptr;
    auto found = [&] {
      main = test::MainWindowOf(program_);
      about = FindWindowW(L"QhForm", caption.c_str());
      page = main ? FindChild(main, L"QuillhavenStandinPage") : nullptr;
      button = about ? FindChild(about, L"Button") : nullptr;
      return page && button && IsWindowVisible(about);
    };
    EXPECT_TRUE(test::PumpUntil(found, 30s)) << "the about box over the main window";
    if (!page || !button) return look;
    EXPECT_EQ(ProcessOf(about), ProcessOf(main));
    // The page area takes its size once the first page is in and the window is
    // revealed with its margin; the title is there once the box has painted.
    const SIZE expectedPage{MulDiv(400, dpi, 96), MulDiv(300, dpi, 96)};
    test::PumpUntil([&] {
      look.pageArea = ClientSize(page);
      return look.pageArea.cx == expectedPage.cx && look.pageArea.cy == expectedPage.cy;
    }, 30s);
    look.mainClient = ClientSize(main);
    look.aboutBox = WindowSize(about);
    look.aboutButton = WindowSize(button);
    SetWindowPos(about, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The title (designed at 84, 22) above the version line (at 56).
    const RECT band{MulDiv(84, dpi, 96), MulDiv(18, dpi, 96), MulDiv(330, dpi, 96), MulDiv(55, dpi, 96)};
    test::PumpUntil([&] { return (look.titleInk = InkHeight(about, band)) > 0; }, 10s);

    PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(about); }, 10s));
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
    return look;
  }

  // Runs the packaged program with the screen at `dpi` until its first page is
  // in, hands its main window to `whileShown`, and closes it.
  template <class F>
  void RunUntilShown(DWORD dpi, F&& whileShown) {
    ScopedScreenDpi scale(dpi);
    test::ChildProcess child(program_, {}, test::StandinProgramEnvironment(folder_.path()));
    ASSERT_TRUE(child.started());
    HWND main = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] {
      main = test::MainWindowOf(program_);
      return main && IsWindowVisible(main) && FindChild(main, L"QuillhavenStandinPage");
    }, 30s));
    whileShown(main);
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
  }

  // The project's page area is 400 x 300 with a margin of 30 at 96 DPI;
  // `windowMembers` adds to its window section.
  std::filesystem::path Package(const std::string& windowMembers) {
    std::string json = test::ProjectJson("Scale Qg", state_.guid(),
                                         R"("version":"1.0","window":{)" + windowMembers +
                                             R"("width":"400","height":"300","title":"Scale test"},)"
                                             R"("ui":{"appMargin":"30","useTrayIcon":"false"},)");
    return test::PackTestApplication(folder_.path() / L"package", L"scale.exe",
                                     {json, {{L"index.html", "<p>home</p>"}}, {}});
  }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  test::ScopedAppUserState state_{NewGuidString()};
  std::filesystem::path program_;
};

TEST_F(ScaleProgramTest, ThePageAreaTheAboutBoxAndItsTextGrowWithTheScreensScale) {
  test::WritePageScript(folder_.path(), R"([{"match": "index.html", "steps": [{"post": "UserMain.DisplayAbout"}]}])");
  program_ = Package("");
  const Look normal = LookAt(96);
  const Look doubled = LookAt(192);
  // The project's 400 x 300 is the page area at 96 DPI, twice that at 192,
  // and so is the margin of 30 around it.
  EXPECT_EQ(normal.pageArea.cx, 400);
  EXPECT_EQ(normal.pageArea.cy, 300);
  EXPECT_EQ(doubled.pageArea.cx, 800);
  EXPECT_EQ(doubled.pageArea.cy, 600);
  EXPECT_EQ(normal.mainClient.cx, 460);
  EXPECT_EQ(normal.mainClient.cy, 360);
  EXPECT_EQ(doubled.mainClient.cx, 920);
  EXPECT_EQ(doubled.mainClient.cy, 720);
  // The about box and its button, designed at 472 x 240 and 100 x 30.
  EXPECT_EQ(normal.aboutBox.cx, 472);
  EXPECT_EQ(normal.aboutBox.cy, 240);
  EXPECT_EQ(doubled.aboutBox.cx, 944);
  EXPECT_EQ(doubled.aboutBox.cy, 480);
  EXPECT_EQ(doubled.aboutButton.cx, 2 * normal.aboutButton.cx);
  EXPECT_EQ(doubled.aboutButton.cy, 2 * normal.aboutButton.cy);
  // The title's letters twice as high, give or take the rasterizer's pixel.
  ASSERT_GT(normal.titleInk, 10);
  EXPECT_NEAR(doubled.titleInk, 2 * normal.titleInk, 3) << normal.titleInk << " at 96 DPI";
}

// The user's window, left at 600 x 450 with the screen at 96 DPI, opens the
// next time at 192 DPI where it was and twice as large: taken as the pixels it
// was measured in, it came up at half its layout.
TEST_F(ScaleProgramTest, AWindowPlaceStoredAt96OpensAt192AtTwiceItsSize) {
  test::WritePageScript(folder_.path(), "[]");
  program_ = Package(R"("resizable":"True",)");
  const RECT left{40, 30, 40 + 600, 30 + 450};
  RunUntilShown(96, [&](HWND main) {
    SetWindowPos(main, nullptr, left.left, left.top, left.right - left.left, left.bottom - left.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  });
  RECT shown{};
  RunUntilShown(192, [&](HWND main) { shown = WindowRect(main); });
  EXPECT_EQ(std::make_tuple(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top),
            std::make_tuple(40L, 30L, 1200L, 900L));
}

// A menu at 150 % naming the widest picture the limits allow, a 1-bit BMP of
// 2^26 x 1 pixels (8 MiB) in the program's folder: the menu's side there is
// 36, and scaling the picture to it read far outside it and ended the program.
// The menu is made, and the program goes on answering and closes.
TEST_F(ScaleProgramTest, AMenuNamingTheWidestPictureAnswersAt150) {
  program_ = Package("");
  std::ofstream(program_.parent_path() / L"wide.bmp", std::ios::binary) << test::OneBitBmp(1u << 26, 1);
  ScopedScreenDpi scale(144);
  const std::vector<std::wstring> scripts = test::PlayPage(
      program_, folder_.path(),
      test::PostStep(test::RequestText("web.appMenu.createMenu", "m1",
                                       {{"items", L"[{\"id\":1,\"caption\":\"Wide\",\"image\":\"wide.bmp\"}]"}})) +
          test::PostStep(test::RequestText("web.appMenu.updateMenu", "m2",
                                           {{"items", L"[{\"id\":1,\"caption\":\"Still here\"}]"}})));
  EXPECT_TRUE(test::HasScript(scripts, L"window.m1(true, \"Menu created successfully\");"));
  EXPECT_TRUE(test::HasScript(scripts, L"window.m2(true, \"Menu updated successfully\");"));
}

}  // namespace
}  // namespace qh
