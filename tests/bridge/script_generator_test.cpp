/*
 * Checks that GenerateScript turns a small table of sections into the page script's exact text,
 * and that CallbackPrefix derives callback names from dotted function names. The fixture builds
 * one NamespaceFile from three blocks: a function with a plain settlement, verbatim lines, and a
 * function with a prelude, custom settlement and inline message. The expected text shows the
 * namespace header first, then one heading per section in the generator's own order, whether or
 * not that section has items. Every line ends in CRLF.
 */
#include <gtest/gtest.h>

#include "bridge/script_generator.h"

namespace qh::bridge {
namespace {

// One message member: its name becomes the field and its expression is copied as written.
constexpr ScriptMember kFilePath[] = {{L"filePath", L"options.filePath || \"\""}};
// Verbatim lines; the empty one comes out as a blank line after the statement.
constexpr std::wstring_view kHook[] = {L"window.web.events.onHotkey = null;", L""};
constexpr std::wstring_view kOptions[] = {L"options = options || {};"};
constexpr std::wstring_view kSettle[] = {L"resolve(a + b);"};
// Two members show the separators: a comma after every field but the last.
constexpr ScriptMember kKey[] = {{L"key", L"options.key || \"\""}, {L"value", L"\"\""}};

// SettleValue(L"exists") makes the callback take one parameter named exists and resolve with it.
constexpr ScriptItem kFiles[] = {
    ScriptFunction{.name = L"files.fileExists", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValue(L"exists")},
};
// ScriptLines emits its strings as they are, with no function template around them.
constexpr ScriptItem kHotkey[] = {ScriptLines{kHook}};
// The prelude lines go inside the Promise, before callbackId. The custom settlement supplies both
// the callback's parameters and its body. inlineMessage puts the object literal straight inside
// postMessage instead of in a const message.
constexpr ScriptItem kStorage[] = {
    ScriptFunction{.name = L"storage.set", .parameters = L"options", .members = kKey,
                   .settlement = SettleCustom(L"a, b", kSettle), .prelude = kOptions, .inlineMessage = true},
};
// Listed against the order of the sections: the sections decide.
constexpr ScriptBlock kBlocks[] = {{ScriptSection::Storage, kStorage},
                                   {ScriptSection::Hotkey, kHotkey},
                                   {ScriptSection::Files, kFiles}};
// The generator reads only kBlocks here; the two empty fields add nothing to the expected text.
constexpr NamespaceFile kFile{L"fixture", {}, {}, kBlocks};
constexpr const NamespaceFile* kList[] = {&kFile};

// Files, Hotkey and Storage come out in section order even though kBlocks lists them in reverse.
// The empty sections still get their heading lines.
TEST(ScriptGeneratorTest, LayoutSectionsAndTheFunctionTemplate) {
  // Each generated function is followed by a blank line, as are the verbatim lines.
  const std::wstring expected =
      L"window.web = window.web || {};\r\n"
      L"window.web.dialogs = window.web.dialogs || {};\r\n"
      L"window.web.files = window.web.files || {};\r\n"
      L"window.web.directory = window.web.directory || {};\r\n"
      L"window.web.shell = window.web.shell || {};\r\n"
      L"window.web.system = window.web.system || {};\r\n"
      L"window.web.window = window.web.window || {};\r\n"
      L"window.web.variables = window.web.variables || {};\r\n"
      L"window.web.registry = window.web.registry || {};\r\n"
      L"window.web.appMenu = window.web.appMenu || {};\r\n"
      L"window.web.trayMenu = window.web.trayMenu || {};\r\n"
      L"window.web.app = window.web.app || {};\r\n"
      L"window.web.browser = window.web.browser || {};\r\n"
      L"window.web.events = window.web.events || {};\r\n"
      L"window.web.styles = window.web.styles || {};\r\n"
      L"window.web.clipboard = window.web.clipboard || {};\r\n"
      L"window.web.hotkey = window.web.hotkey || {};\r\n"
      L"window.web.storage = window.web.storage || {};\r\n"
      L"\r\n"
      L"// Dialog API Functions\r\n"
      L"// File API Functions\r\n"
      L"window.web.files.fileExists = function(options) {\r\n"
      L"  return new Promise((resolve, reject) => {\r\n"
      L"    const callbackId = \"webFilesFileExistsCallback_\" + Date.now() + \"_\" + Math.random().toString(36).substr(2, 9);\r\n"
      L"    window[callbackId] = function(exists) {\r\n"
      L"      delete window[callbackId];\r\n"
      L"      resolve(exists);\r\n"
      L"    };\r\n"
      L"    const message = {\r\n"
      L"      type: \"web.files.fileExists\",\r\n"
      L"      callbackId: callbackId,\r\n"
      L"      filePath: options.filePath || \"\"\r\n"
      L"    };\r\n"
      L"    window.chrome.webview.postMessage(JSON.stringify(message));\r\n"
      L"  });\r\n"
      L"};\r\n"
      L"\r\n"
      L"// Directory API Functions\r\n"
      L"// System API Functions\r\n"
      L"// Window API Functions\r\n"
      L"// Variable API Functions\r\n"
      L"// Registry API Functions\r\n"
      L"// App Menu API Functions\r\n"
      L"// Tray Menu API Functions\r\n"
      L"// App Control API Functions\r\n"
      L"// Style Management API Functions\r\n"
      L"// Global Hotkey API Functions\r\n"
      L"window.web.events.onHotkey = null;\r\n"
      L"\r\n"
      L"// Storage API Functions\r\n"
      L"window.web.storage.set = function(options) {\r\n"
      L"  return new Promise((resolve, reject) => {\r\n"
      L"    options = options || {};\r\n"
      L"    const callbackId = \"webStorageSetCallback_\" + Date.now() + \"_\" + Math.random().toString(36).substr(2, 9);\r\n"
      L"    window[callbackId] = function(a, b) {\r\n"
      L"      delete window[callbackId];\r\n"
      L"      resolve(a + b);\r\n"
      L"    };\r\n"
      L"    window.chrome.webview.postMessage(JSON.stringify({\r\n"
      L"      type: \"web.storage.set\",\r\n"
      L"      callbackId: callbackId,\r\n"
      L"      key: options.key || \"\",\r\n"
      L"      value: \"\"\r\n"
      L"    }));\r\n"
      L"  });\r\n"
      L"};\r\n"
      L"\r\n";
  EXPECT_EQ(GenerateScript(kList), expected);
}

// The prefix is "web", then each dotted part with its first letter raised, then "Callback_". For
// example, appMenu.createMenu gives web + AppMenu + CreateMenu + Callback_. Letters already upper
// case inside a part are kept.
TEST(ScriptGeneratorTest, CallbackPrefixes) {
  EXPECT_EQ(CallbackPrefix(L"files.readTextFile"), L"webFilesReadTextFileCallback_");
  EXPECT_EQ(CallbackPrefix(L"appMenu.createMenu"), L"webAppMenuCreateMenuCallback_");
  EXPECT_EQ(CallbackPrefix(L"window.getTitle"), L"webWindowGetTitleCallback_");
}

}  // namespace
}  // namespace qh::bridge
