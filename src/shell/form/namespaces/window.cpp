// window.web.window: the main window's caption, bounds, state, border and corners.
#include "shell/form/namespaces/namespace_files.h"
#include "shell/form/namespaces/window_wire.h"
#include "shell/form/main_form.h"
#include "shell/rules/form_position.h"

namespace qh::bridge {
namespace {

TfrmMain& Form(BridgeCall& call) { return *call.form(); }

void GetTitle(BridgeCall& call) { call.Reply(Quoted(Form(call).Caption())); }

void SetTitle(BridgeCall& call) {
  Form(call).SetCaption(call.TextOr("title"));
  call.Reply(L"true");
}

void GetSize(BridgeCall& call) {
  const TfrmMain& form = Form(call);
  call.Reply(WindowSizeText(form.Top(), form.Left(), form.Width(), form.Height()));
}

// Every member is read before anything moves, so a bad one fails the whole call.
void SetSize(BridgeCall& call) {
  TfrmMain& form = Form(call);
  const int32_t top = Int32MemberOr(call, "top", form.Top());
  const int32_t left = Int32MemberOr(call, "left", form.Left());
  const int32_t width = Int32MemberOr(call, "width", form.Width());
  const int32_t height = Int32MemberOr(call, "height", form.Height());
  if (width < 1 || height < 1) return call.Reply(L"false");
  // Any 32-bit number reaches here: a window far off every screen, or larger
  // than Windows makes one, is of no use to the user. What stays reachable is
  // counted at the scale of the monitor the window goes to.
  const std::vector<MonitorArea> monitors = CurrentMonitorAreas();
  const MonitorArea* target = MonitorOfRect(monitors, left, top, int64_t{left} + width, int64_t{top} + height);
  const RECT held =
      ClampWindowBounds(left, top, width, height, CurrentWindowLimits(target ? target->dpi : form.Dpi()));
  form.SetBounds(held.left, held.top, held.right - held.left, held.bottom - held.top);
  call.Reply(L"true");
}

void ReplyUnknown(BridgeCall& call, std::wstring_view what, const std::wstring& name) {
  call.Reply(L"false, " + Quoted(std::wstring(what) + name));
}

// A window hidden into the tray counts as minimised, whatever its state says.
void GetState(BridgeCall& call) {
  const TfrmMain& form = Form(call);
  call.Reply(Quoted(form.Visible() ? NameOf(form.GetWindowState()) : L"minimized"));
}

// The state alone: neither the state that windowRestore returns to nor the tray.
void SetState(BridgeCall& call) {
  const std::wstring name = call.Text("state");
  const auto state = WindowStateOfName(name);
  if (!state) return ReplyUnknown(call, L"Unknown state: ", name);
  Form(call).SetWindowState(*state);
  call.Reply(L"true");
}

void GetBorder(BridgeCall& call) { call.Reply(Quoted(NameOf(Form(call).GetBorderStyle()))); }

void SetBorder(BridgeCall& call) {
  const std::wstring name = call.Text("border");
  const auto border = BorderStyleOfName(name);
  if (!border) return ReplyUnknown(call, L"Unknown border: ", name);
  Form(call).SetBorderStyle(*border);
  call.Reply(L"true");
}

void GetRoundedCorners(BridgeCall& call) { call.Reply(Quoted(NameOf(Form(call).RoundedCorners()))); }

void SetRoundedCorners(BridgeCall& call) {
  const std::wstring name = call.Text("corners");
  const auto corners = CornersOfName(name);
  if (!corners) return ReplyUnknown(call, L"Unknown corner rounding: ", name);
  Form(call).SetRoundedCorners(*corners);
  call.Reply(L"true");
}

constexpr OperationRow kOperations[] = {
    {L"web.window.getTitle", GetTitle, FailWith(L"\"\"")},
    {L"web.window.setTitle", SetTitle, FailWith(L"false")},
    {L"web.window.getSize", GetSize, FailWith(L"null")},
    {L"web.window.setSize", SetSize, FailWith(L"false")},
    {L"web.window.getState", GetState, FailWith(L"\"normal\"")},
    {L"web.window.setState", SetState, FailWith(L"false")},
    {L"web.window.getBorder", GetBorder, FailWith(L"\"sizeable\"")},
    {L"web.window.setBorder", SetBorder, FailWith(L"false")},
    {L"web.window.getRoundedCorners", GetRoundedCorners, FailWith(L"\"default\"")},
    {L"web.window.setRoundedCorners", SetRoundedCorners, FailWith(L"false")},
};

// A setter sends an option only when it is truthy in the page; 0, "" and false
// send the default, so a width of 0 becomes 800.
constexpr ScriptMember kTitle[] = {{L"title", L"options.title || \"\""}};
constexpr ScriptMember kSize[] = {
    {L"top", L"options.top || 0"},
    {L"left", L"options.left || 0"},
    {L"width", L"options.width || 800"},
    {L"height", L"options.height || 600"},
};
constexpr ScriptMember kState[] = {{L"state", L"options.state || \"normal\""}};
constexpr ScriptMember kBorder[] = {{L"border", L"options.border || \"sizeable\""}};
constexpr ScriptMember kCorners[] = {{L"corners", L"options.corners || \"off\""}};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"window.getTitle", .parameters = L"", .members = {}, .settlement = SettleValue(L"title")},
    ScriptFunction{.name = L"window.setTitle", .parameters = L"options", .members = kTitle,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getSize", .parameters = L"", .members = {}, .settlement = SettleValue(L"size")},
    ScriptFunction{.name = L"window.setSize", .parameters = L"options", .members = kSize,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getState", .parameters = L"", .members = {}, .settlement = SettleValue(L"state")},
    ScriptFunction{.name = L"window.setState", .parameters = L"options", .members = kState,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getBorder", .parameters = L"", .members = {}, .settlement = SettleValue(L"border")},
    ScriptFunction{.name = L"window.setBorder", .parameters = L"options", .members = kBorder,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getRoundedCorners", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"corners")},
    ScriptFunction{.name = L"window.setRoundedCorners", .parameters = L"options", .members = kCorners,
                   .settlement = SettleValue(L"result")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Window, kScript}};

}  // namespace

extern const NamespaceFile kWindowNamespace{L"window", kOperations, {}, kBlocks};

}  // namespace qh::bridge
