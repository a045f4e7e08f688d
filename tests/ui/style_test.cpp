/*
 * Tests the parsing of style text, the StyleManager's register of loaded styles, and the colours
 * the active style puts on forms. CompleteStyle writes valid text for ParseStyle, which throws
 * Failure on malformed input. The manager activates each style it loads and calls its change
 * listeners. The fixture switches styles in the shared Styles() manager and resets it to the
 * system style in TearDown. It reads colours by painting controls into memory canvases, or by
 * sending the messages a control answers when it paints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "support/scratch.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/style_manager.h"

namespace qh::ui {
namespace {

// Every key with a colour of its own: #0000NN where NN is the key's position.
std::wstring CompleteStyle(const std::wstring& name, bool withOptional = true) {
  // Line one is the signature; the "no signature" case drops it and must throw. A line starting
  // with ';' is a comment the parser skips.
  std::wstring text = L"QHSTYLE 1\r\n; a test style\r\nName = " + name + L"\r\n";
  int index = 1;
  for (const StyleColorKey& key : StyleColorKeys()) {
    wchar_t value[8];
    swprintf(value, 8, L"#0000%02X", index++);
    if (key.optional && !withOptional) continue;
    text += std::wstring(key.key) + L" = " + value + L"\r\n";
  }
  return text;
}

TEST(StyleTest, ParsesNameAndEveryColour) {
  Style style = ParseStyle(CompleteStyle(L"Test Slate"));
  EXPECT_EQ(style.Name(), L"Test Slate");
  EXPECT_FALSE(style.IsSystem());
  // #0000NN reads as RGB(0, 0, NN), so the hex digits are taken in red, green, blue order.
  EXPECT_EQ(style.Get(StyleColor::Window), RGB(0, 0, 1));
  EXPECT_EQ(style.Get(StyleColor::Panel), RGB(0, 0, 2));
  EXPECT_EQ(style.Get(StyleColor::PopupItemDisabledBorder), RGB(0, 0, 0x19));
  // System colours follow the style while it is active.
  EXPECT_EQ(style.SystemColorRgb(COLOR_BTNFACE), style.Get(StyleColor::Window));
  EXPECT_EQ(style.SystemColorRgb(COLOR_WINDOW), style.Get(StyleColor::Edit));
  EXPECT_EQ(style.SystemColorRgb(COLOR_INFOBK), GetSysColor(COLOR_INFOBK));

  Style lean = ParseStyle(CompleteStyle(L"Lean", false));
  // An optional key that is missing falls back to the Border colour.
  EXPECT_FALSE(lean.Has(StyleColor::PopupItemDisabledBorder));
  EXPECT_EQ(lean.Get(StyleColor::PopupItemDisabledBorder), lean.Get(StyleColor::Border));
}

TEST(StyleTest, RefusesMalformedText) {
  std::wstring good = CompleteStyle(L"Good");
  auto replace = [&](const std::wstring& from, const std::wstring& to) {
    std::wstring text = good;
    // Each `from` must occur in the good text. Window is the first key, so its line reads "Window
    // = #000001".
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::wstring text;
  };
  // Each case changes one thing in a valid style, so the throw is caused by that one change.
  const Case cases[] = {
      {"empty", L""},
      {"no signature", good.substr(good.find(L"\n") + 1)},
      {"unknown key", good + L"Sparkle = #FFFFFF\r\n"},
      {"key twice", good + L"Window = #FFFFFF\r\n"},
      {"no equals sign", good + L"Window #FFFFFF\r\n"},
      {"short colour", replace(L"Window = #000001", L"Window = #00001")},
      {"colour without hash", replace(L"Window = #000001", L"Window = 000001")},
      {"colour not hex", replace(L"Window = #000001", L"Window = #00000G")},
      {"missing colour", replace(L"Window = #000001\r\n", L"")},
      {"no name", replace(L"Name = Good\r\n", L"")},
      {"empty name", replace(L"Name = Good", L"Name =")},
      {"quote in name", replace(L"Name = Good", L"Name = Go\"od")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ParseStyle(c.text), Failure);
  }
}

TEST(StyleManagerTest, LoadingAStyleAgainReactivatesTheRegisteredOne) {
  StyleManager manager;
  // A new manager starts with the system style, named "Windows", which does not count as a custom
  // style.
  EXPECT_EQ(manager.Active().Name(), L"Windows");
  EXPECT_FALSE(manager.IsCustomStyleActive());
  int changes = 0;
  manager.AddChangeListener([&] { ++changes; });

  // Each successful load registers the style, activates it and calls the listeners.
  const Style* first = manager.LoadFromText(CompleteStyle(L"First"));
  const Style* second = manager.LoadFromText(CompleteStyle(L"Second"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(&manager.Active(), second);
  // Names are matched without case, so "FIRST" returns the style registered as "First" and
  // activates it again instead of adding a third. That makes three changes: First, Second, then
  // First again.
  const Style* again = manager.LoadFromText(CompleteStyle(L"FIRST"));
  EXPECT_EQ(again, first);
  EXPECT_EQ(&manager.Active(), first);
  EXPECT_EQ(manager.StyleNames(), (std::vector<std::wstring>{L"Windows", L"First", L"Second"}));
  EXPECT_EQ(changes, 3);

  std::wstring error;
  // Text without its colour keys fails with an error that mentions "lacks". The manager returns
  // null and keeps the active style.
  EXPECT_EQ(manager.LoadFromText(L"QHSTYLE 1\nName = Broken\n", &error), nullptr);
  EXPECT_NE(error.find(L"lacks"), std::wstring::npos);
  EXPECT_EQ(&manager.Active(), first);  // a failed load changes nothing

  // Switching also ignores case; an unknown name returns false.
  EXPECT_TRUE(manager.TrySetStyle(L"windows"));
  EXPECT_FALSE(manager.IsCustomStyleActive());
  EXPECT_FALSE(manager.TrySetStyle(L"Nobody"));
}

TEST(StyleManagerTest, LoadsStyleFilesAndResources) {
  StyleManager manager;
  test::ScratchFolder folder;
  // The file is a UTF-8 byte order mark followed by the text narrowed one character at a time,
  // which keeps the characters only because CompleteStyle writes ASCII.
  std::string bytes = "\xEF\xBB\xBF";
  for (wchar_t c : CompleteStyle(L"From File")) bytes += static_cast<char>(c);
  auto path = folder.Write(L"mine.qhstyle", bytes);
  const Style* fromFile = manager.LoadFromFile(path);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->Name(), L"From File");
  std::wstring error;
  EXPECT_FALSE(manager.LoadFromFile(folder.path() / L"missing.qhstyle", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(manager.LoadFromFile(folder.Write(L"text.txt", "just some text"), &error));

  // Resource names are matched without case.
  const Style* carried = manager.LoadFromResource(GetModuleHandleW(nullptr), L"charcoal dark slate");
  ASSERT_TRUE(carried);
  // The name comes from the Name line inside the resource, not from the resource name used to look
  // it up.
  EXPECT_EQ(carried->Name(), L"Charcoal Dark Slate");
  EXPECT_FALSE(manager.LoadFromResource(GetModuleHandleW(nullptr), L"NO SUCH STYLE", &error));
}

// Keeps only resources with string names, skipping numeric IDs. Returning TRUE lets the
// enumeration go on.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(name);
  return TRUE;
}

TEST(StyleManagerTest, EveryCarriedStyleLoadsUnderItsResourceName) {
  std::vector<std::wstring> names;
  EnumResourceNamesW(GetModuleHandleW(nullptr), StyleManager::kResourceType, CollectName,
                     reinterpret_cast<LONG_PTR>(&names));
  // The executable has to carry at least four style resources.
  ASSERT_GE(names.size(), 4u);
  for (const std::wstring& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    // A new manager for each name, so no load finds a style registered by an earlier one.
    StyleManager manager;
    std::wstring error;
    const Style* style = manager.LoadFromResource(GetModuleHandleW(nullptr), name, &error);
    ASSERT_TRUE(style) << testing::PrintToString(error);
    // Each resource must be named as its style's name in upper case.
    std::wstring upper = style->Name();
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_EQ(upper, name);
  }
}

// What the active style puts on our own forms.
class StyledFormTest : public testing::Test {
protected:
  // Styles() is shared by every test, so each test in this fixture leaves it on the system style.
  void TearDown() override { Styles().TrySetStyle(Style::kSystemName); }

  // Loading the resource also activates the style.
  const Style& Activate(const wchar_t* name) {
    const Style* style = Styles().LoadFromResource(GetModuleHandleW(nullptr), name);
    EXPECT_TRUE(style);
    return *style;
  }

  COLORREF Painted(WinControl& control, int x, int y) {
    MemoryCanvas canvas(control.ClientWidth(), control.ClientHeight());
    control.PaintTo(canvas.dc(), {0, 0, control.ClientWidth(), control.ClientHeight()});
    return canvas.Pixel(x, y);
  }

  // The colours an edit answers when it is about to paint.
  std::pair<COLORREF, COLORREF> EditColors(Edit& edit) {
    // WM_CTLCOLOREDIT asks the parent to set text and background colours on the DC it receives;
    // this reads them back from that DC.
    MemoryCanvas canvas(4, 4);
    SendMessageW(edit.Parent()->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(canvas.dc()),
                 reinterpret_cast<LPARAM>(edit.Handle()));
    return {GetTextColor(canvas.dc()), GetBkColor(canvas.dc())};
  }

  // The middle of what a system control paints of itself.
  COLORREF Printed(WinControl& control) {
    MemoryCanvas canvas(control.Width(), control.Height());
    // WM_PRINTCLIENT makes the control paint its own client area into the canvas.
    SendMessageW(control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    return canvas.Pixel(control.Width() / 2, control.Height() / 2);
  }

  COLORREF ButtonFace(Button& button) {
    MemoryCanvas canvas(button.Width(), button.Height());
    DrawButton(button, canvas, 0);
    // Reads the middle column three pixels below the top edge, which the test takes as the face
    // colour.
    return canvas.Pixel(button.Width() / 2, 3);
  }

  // The rows of the border colour down from the top, in the middle of the button.
  int BorderRows(Button& button, UINT state, COLORREF border) {
    MemoryCanvas canvas(button.Width(), button.Height());
    DrawButton(button, canvas, state);
    int rows = 0;
    while (rows < button.Height() && canvas.Pixel(button.Width() / 2, rows) == border) ++rows;
    return rows;
  }

  void DrawButton(Button& button, MemoryCanvas& canvas, UINT state) {
    // Builds the DRAWITEMSTRUCT that an owner-drawn button sends its parent, and sends it to the
    // parent. This way the form's own drawing code paints the button into the canvas.
    UINT id = static_cast<UINT>(GetDlgCtrlID(button.Handle()));
    DRAWITEMSTRUCT item{ODT_BUTTON, id, 0, ODA_DRAWENTIRE, state, button.Handle(), canvas.dc(),
                        {0, 0, button.Width(), button.Height()}, 0};
    SendMessageW(button.Parent()->Handle(), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
  }
};

// The styled button's border is at 96 DPI: twice as thick at twice the scale.
TEST_F(StyledFormTest, AStyledButtonsBorderScalesWithTheForm) {
  Form form(nullptr);
  form.SetClientSize(300, 200);
  auto* button = new Button(&form);
  button->SetParent(&form);
  // Creates the window, so the button has a handle and the form a DPI before the style is applied.
  form.Handle();
  const COLORREF border = Activate(L"CHARCOAL DARK SLATE").Get(StyleColor::Border);
  // The pen straddles the edge, so the focus's border shows half its width.
  const int focused = BorderRows(*button, ODS_FOCUS, border);
  ASSERT_GT(focused, 0);
  const int dpi = form.Dpi();
  RECT suggested{0, 0, 1000, 800};
  // Tells the form its DPI has doubled. The expectation after it is exact, so a border of 1 row
  // must become 2.
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(BorderRows(*button, ODS_FOCUS, border), 2 * focused);
}

TEST_F(StyledFormTest, StyleColoursFormPanelLabelEditButtonAndProgressBar) {
  Form form(nullptr);
  form.SetClientSize(300, 200);
  auto* panel = new Panel(&form);
  panel->SetParent(&form);
  panel->SetBevelOuter(Bevel::None);
  panel->SetBounds(150, 0, 150, 200);
  auto* label = new Label(&form);
  label->SetParent(&form);
  label->SetBounds(10, 10, 100, 40);
  label->SetFont(Font(L"Tahoma", -30, fsBold));
  label->SetCaption(L"WWW");
  auto* edit = new Edit(&form);
  edit->SetParent(panel);
  auto* button = new Button(&form);
  button->SetParent(panel);
  button->SetTop(50);
  auto* bar = new ProgressBar(&form);
  bar->SetParent(panel);
  bar->SetTop(100);
  // The windows have to exist before their messages and window styles can be checked.
  form.Handle();

  // With the system style, the form shows the system face colour and the button is not
  // owner-drawn.
  EXPECT_EQ(Painted(form, 5, 150), GetSysColor(COLOR_BTNFACE));
  EXPECT_FALSE(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_OWNERDRAW);

  const Style& slate = Activate(L"CHARCOAL DARK SLATE");
  EXPECT_EQ(Painted(form, 5, 150), slate.Get(StyleColor::Window));
  EXPECT_EQ(Painted(*panel, 5, 150), slate.Get(StyleColor::Panel));
  MemoryCanvas canvas(300, 200);
  form.PaintTo(canvas.dc(), {0, 0, 300, 200});
  int textPixels = 0;
  // Counts pixels of the style's text colour inside the label's box; more than 20 shows the
  // caption was drawn in that colour.
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 110; ++x) textPixels += canvas.Pixel(x, y) == slate.Get(StyleColor::WindowTextNormal);
  EXPECT_GT(textPixels, 20);
  EXPECT_EQ(EditColors(*edit), std::make_pair(slate.Get(StyleColor::EditBoxTextNormal), slate.Get(StyleColor::Edit)));
  EXPECT_EQ((GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK), BS_OWNERDRAW);
  EXPECT_EQ(ButtonFace(*button), slate.Get(StyleColor::ButtonNormal));
  // At position 100 the bar is drawn filled, and the test expects its middle pixel in the
  // ButtonHot colour.
  bar->SetPosition(100);
  EXPECT_EQ(Printed(*bar), slate.Get(StyleColor::ButtonHot));

  // A control told to keep the style off its client keeps the system's colours.
  panel->SetStyleElements(seFont);
  EXPECT_EQ(Painted(*panel, 5, 150), GetSysColor(COLOR_BTNFACE));

  Styles().TrySetStyle(Style::kSystemName);
  EXPECT_EQ(Painted(form, 5, 150), GetSysColor(COLOR_BTNFACE));
  EXPECT_FALSE(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_OWNERDRAW);
}

TEST_F(StyledFormTest, ExplicitColoursStayWhateverTheStyle) {
  Form form(nullptr);
  form.SetClientSize(100, 100);
  // A colour set on the form stays while a style is activated.
  form.SetColor(RGB(0x22, 0x22, 0x22));
  Activate(L"HARBOUR MIST");
  EXPECT_EQ(Painted(form, 50, 50), RGB(0x22, 0x22, 0x22));
}

}  // namespace
}  // namespace qh::ui
