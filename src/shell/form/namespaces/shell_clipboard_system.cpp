// window.web.shell, window.web.clipboard and window.web.system.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bridge/member_text.h"
#include "shell/form/namespaces/namespace_files.h"
#include "bridge/path_resolution.h"
#include "shell/form/namespaces/worker_reply.h"
#include "common/command_line.h"
#include "common/failure.h"
#include "common/module_path.h"
#include "common/stop_signal.h"
#include "common/text.h"
#include "seams/launch_service.h"
#include "shell/services/command_runner.h"
#include "shell/services/launch_failure_text.h"
#include "shell/form/main_form.h"
#include "shell/services/system_info.h"
#include "shell/services/system_notifications.h"
#include "startup/project_record.h"
#include "ui/clipboard.h"

namespace qh::bridge {
namespace {

// A whole number of 32 bits written in decimal, or the fallback.
int WholeNumberOr(const std::wstring& text, int fallback) {
  // from_chars takes no leading plus, so one is dropped first. "+7" gives 7 and "-5" gives -5.
  // "7x", "", " 7", "++7" and "3000000000" (out of range for 32 bits) all give the fallback.
  std::string digits = WideToUtf8(text);
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() ? value : fallback;
}

void HandleShellCommand(BridgeCall& call) {
  // Only a missing parameter fails here; a command sent as an empty string goes on to run.
  if (!call.Has("command")) return call.ReplyFailure(L"Missing command parameter");
  ShellCommand command;
  command.command = call.Text("command");
  command.workingDir = call.Text("workingDir");
  // Only the exact text "true" shows the window; "1" or "True" leaves it hidden.
  command.showWindow = call.Text("showWindow") == L"true";
  // An absent or non-numeric behavior becomes 3, the same default the page script sends.
  command.windowBehavior = WholeNumberOr(call.Text("windowBehavior"), 3);
  // The command waits on a worker, so the window goes on while it runs.
  // A cancel ends the command's whole tree at once.
  AnswerFromWorker(call, [command](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    // stop is declared before the registration, so the registration is destroyed first. The cancel
    // callback can then never reach a stop that is already gone.
    StopSignal stop;
    const WorkCancel::Registration stopping = cancel.OnCancel([&stop] { stop.Stop(); });
    // The output is computed in the capture, on the worker; only the reply itself runs later on
    // the window's thread.
    return [output = RunShellCommand(command, kShellCommandLimit, &stop)](BridgeCall& later) {
      later.Reply(Quoted(output) + L", null");
    };
  });
}

// The shell's start looks up what the page named (a file on a share, a
// program's kind, an address's handler): on a server that does not answer that
// holds the thread until the network gives up, so it runs on a worker. Its
// answer becomes the reply on the window's thread, in the request's turn.
void LaunchOnWorker(const BridgeCall& call, LaunchRequest request, void (*answer)(BridgeCall& later, INT_PTR result)) {
  // The request is moved into the worker, and the result is carried by value into the later reply.
  // answer is a plain function pointer, so it captures nothing of the call.
  AnswerFromWorker(call, [request = std::move(request), answer](const PagePoster&, const WorkCancel&) -> WorkerAnswer {
    const INT_PTR result = Launcher().Launch(request);
    return [answer, result](BridgeCall& later) { answer(later, result); };
  });
}

void HandleShellExecute(BridgeCall& call) {
  const std::wstring file = TextWithoutNul(call, "filePath");
  const std::wstring arguments = TextWithoutNul(call, "arguments");
  // An empty path is refused before any worker starts.
  if (file.empty()) return call.ReplyFailure(L"File path is required");
  LaunchOnWorker(call, {.verb = L"open", .file = file, .parameters = arguments}, [](BridgeCall& later, INT_PTR result) {
    // As with ShellExecute, a result of 32 or less is an error code, which is turned into text for
    // the page.
    if (result <= 32) return later.ReplyFailure(ExecuteFailureText(result));
    later.Reply(L"true");
  });
}

// The status check asks the path's server too: both it and the start run on a
// worker.
void HandleShellShowInExplorer(BridgeCall& call) {
  const std::wstring sent = TextWithoutNul(call, "filePath");
  if (sent.empty()) return call.ReplyFailure(L"File path is required");
  // The path is resolved on the window's thread, in the capture; the file system is only touched
  // on the worker.
  AnswerFromWorker(call, [path = ResolveBridgePath(sent)](const PagePoster&, const WorkCancel&) -> WorkerAnswer {
    std::error_code error;
    // A link counts by what it points to.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A broken link, or an error reading the status, answers as a missing path.
    if (error || !std::filesystem::exists(status))
      return [](BridgeCall& later) { later.ReplyFailure(L"The specified path does not exist"); };
    // Quoted by the one routine: a folder's trailing backslash must not escape
    // the closing quote.
    const std::wstring quoted = QuoteCommandLineArgument(path);
    // A folder is opened itself. A file gets "/select," before its path, so Explorer opens the
    // file's folder with the file selected.
    const std::wstring parameters = std::filesystem::is_directory(status) ? quoted : L"/select," + quoted;
    const INT_PTR result =
        Launcher().Launch({.verb = L"open", .file = WindowsProgramPath(L"explorer.exe"), .parameters = parameters});
    return [result](BridgeCall& later) {
      if (result <= 32) return later.ReplyFailure(ShowInExplorerFailureText(result));
      later.Reply(L"true");
    };
  });
}

void HandleClipboardWriteText(BridgeCall& call) {
  // A failure thrown here reaches the page through the "false, " failure form, with this message.
  if (!ui::SetClipboardText(TextWithoutNul(call, "text"))) throw Failure(L"Cannot open clipboard");
  call.Reply(L"true, null");
}

void HandleClipboardReadText(BridgeCall& call) {
  call.Reply(Quoted(ui::ReadClipboardText(), Escaping::LineFolding) + L", null", ReplyForm::Guarded);
}

void HandleSystemNotification(BridgeCall& call) {
  const std::wstring name = call.Text("name");
  const std::wstring title = call.Text("title");
  const std::wstring body = call.Text("body");
  // A missing name or title answers a bare false without a message; body may be empty.
  if (name.empty() || title.empty()) return call.Reply(L"false");
  if (!call.form()) throw Failure(L"No main window");
  TfrmMain& form = *call.form();
  // The name is recorded before the notification is shown, so it is kept even when showing fails.
  form.FLastNotificationName = name;
  const bool shown = form.FNotifications->Show(form.Project().FAppTitle, name, title, body);
  call.Reply(shown ? L"true, true" : L"false, false");
}

// On a worker: WMI answers in seconds at best, and each value is waited for
// up to its bound, which a cancel ends.
void HandleSystemGetSysInfo(BridgeCall& call) {
  // The JSON is built in the capture, on the worker, after StopWith, so a cancel can cut the waits
  // short. stop outlives the registration for the same reason as in the command handler.
  AnswerFromWorker(call, [](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    StopSignal stop;
    const WorkCancel::Registration stopping = cancel.OnCancel([&stop] { stop.Stop(); });
    TSystemInfo info;
    info.StopWith(&stop);
    return [json = info.GetSystemInfoJSON()](BridgeCall& later) { later.Reply(json); };
  });
}

void HandleSystemOpenUrl(BridgeCall& call) {
  const std::wstring url = TextWithoutNul(call, "url");
  // An empty address answers false without starting a worker.
  if (url.empty()) return call.Reply(L"false");
  LaunchOnWorker(call, {.verb = L"open", .file = url},
                 [](BridgeCall& later, INT_PTR result) { later.Reply(result > 32 ? L"true" : L"false"); });
}

// Each failure form matches what that function's settlement expects. getSysInfo fails with a bare
// null, which its custom settlement turns into a rejection.
constexpr OperationRow kOperations[] = {
    {L"web.shell.command", HandleShellCommand, FailWithMessage(L"null, "), CallbackRule::FixedWhenMissing,
     L"webShellCommandCallback"},
    {L"web.shell.execute", HandleShellExecute, FailWithMessage(L"false, ")},
    {L"web.shell.showInExplorer", HandleShellShowInExplorer, FailWithMessage(L"false, ")},
    {L"web.clipboard.writeText", HandleClipboardWriteText, FailWithMessage(L"false, ")},
    {L"web.clipboard.readText", HandleClipboardReadText, FailWithMessage(L"null, ")},
    {L"web.system.notification", HandleSystemNotification, FailWith(L"false, false"),
     CallbackRule::FixedWhenMissing, L"webSystemNotificationCallback"},
    {L"web.system.getSysInfo", HandleSystemGetSysInfo, FailWith(L"null")},
    {L"web.system.openUrl", HandleSystemOpenUrl, FailWith(L"false")},
};

// These defaults mirror the handler's: windowBehavior 3, and showWindow false, which is not sent
// as the text "true".
constexpr ScriptMember kCommandMembers[] = {
    {L"command", L"options.command || \"\""},
    {L"workingDir", L"options.workingDir || \"\""},
    {L"showWindow", L"options.showWindow !== undefined ? options.showWindow : false"},
    {L"windowBehavior", L"options.windowBehavior !== undefined ? options.windowBehavior : 3"},
};
constexpr ScriptMember kExecuteMembers[] = {
    {L"filePath", L"options.filePath || \"\""},
    {L"arguments", L"options.arguments || \"\""},
    {L"workingDir", L"options.workingDir || \"\""},
};
constexpr ScriptMember kFilePathMember[] = {{L"filePath", L"options.filePath || \"\""}};
// clipboard.writeText accepts either the text itself or an options object holding it.
constexpr ScriptMember kWriteTextMembers[] = {
    {L"text", L"typeof options === \"string\" ? options : (options.text || \"\")"},
};
// The page's message member is sent as body.
constexpr ScriptMember kNotificationMembers[] = {
    {L"name", L"options.name || \"\""},
    {L"title", L"options.title || \"\""},
    {L"body", L"options.message || \"\""},
};
// openUrl takes the address itself as its parameter, not an options object.
constexpr ScriptMember kOpenUrlMembers[] = {{L"url", L"url || \"\""}};
constexpr std::wstring_view kSysInfoSettlement[] = {
    L"if (info) {",
    L"  resolve(info);",
    L"} else {",
    L"  reject(new Error(\"Failed to retrieve system information\"));",
    L"}",
};
// Resets a page event handler slot after the functions; the trailing empty line separates it from
// the following script.
constexpr std::wstring_view kHooks[] = {L"window.web.events.onNotificationClick = null;", L""};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"shell.command", .parameters = L"options", .members = kCommandMembers,
                   .settlement = SettleValue(L"output")},
    ScriptFunction{.name = L"shell.execute", .parameters = L"options", .members = kExecuteMembers,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"shell.showInExplorer", .parameters = L"options", .members = kFilePathMember,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"clipboard.writeText", .parameters = L"options", .members = kWriteTextMembers,
                   .settlement = SettleValueOrError(L"success, errorMessage")},
    ScriptFunction{.name = L"clipboard.readText", .parameters = L"", .members = {},
                   .settlement = SettleValueOrError(L"text, errorMessage")},
    ScriptFunction{.name = L"system.notification", .parameters = L"options", .members = kNotificationMembers,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"system.getSysInfo", .parameters = L"", .members = {},
                   .settlement = SettleCustom(L"info", kSysInfoSettlement)},
    ScriptFunction{.name = L"system.openUrl", .parameters = L"url", .members = kOpenUrlMembers,
                   .settlement = SettleValue(L"success")},
    ScriptLines{kHooks},
};
constexpr ScriptBlock kBlocks[] = {{ScriptSection::System, kScript}};

}  // namespace

extern const NamespaceFile kShellClipboardSystemNamespace{L"shell.clipboard.system", kOperations, {}, kBlocks};

}  // namespace qh::bridge
