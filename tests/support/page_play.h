#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace qh::test {

// A bridge request's JSON text: its type, callbackId and string members.
std::string RequestText(const char* type, const char* callbackId,
                        std::initializer_list<std::pair<const char*, std::wstring>> members = {});

// The page-script steps that post `message` (a bridge request's JSON text, or a
// plain command) and wait until the host runs a statement holding `reply`. A
// request with a callbackId waits, when `reply` is empty, for
// "window.<callbackId>("; one without either goes on at once.
std::string PostStep(std::string_view message, std::string_view reply = {});

// The page-script step that waits until the host runs a statement holding
// `fragment`, for a page that waits for something else than a reply.
std::string WaitScriptStep(std::string_view fragment, int timeoutMs = 10000);

// The address of a file on disk as a page navigates to it.
std::wstring FileAddress(const std::filesystem::path& path);

// One entry of a page script: a page whose address holds `match` plays
// `steps` (page-script steps, each ending in a comma).
std::string PageEntry(std::string_view match, std::string_view steps);

// A page script of these entries, as PageEntry makes them.
std::string PageScript(const std::vector<std::string>& entries);

// The page script in which index.html plays `steps`, then closes the program.
std::string ClosingPage(std::string_view steps);

// One run of a packaged program on the stand-in engine: once index.html has
// loaded its page plays `steps` (page-script steps, each ending in a comma), then
// closes the program. Dialogs are answered (QH_TEST_DIALOGS) and launches caught
// (QH_TEST_LAUNCH); LOCALAPPDATA, the page script, the engine's record and the
// program's log ("program.log") are in `folder`. Expects a clean exit within
// `timeout` and no wait of the page that ran out; returns the statements the
// host ran in the page, in order.
std::vector<std::wstring> PlayPage(const std::filesystem::path& program, const std::filesystem::path& folder,
                                   const std::string& steps, std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace qh::test
