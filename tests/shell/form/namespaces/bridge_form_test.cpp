// The operations that act on the main form: its content store, its data folder
// and its window as the dialogs' owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "shell/form/namespaces/bridge_requests.h"
#include "shell/form/namespaces/storage_folder.h"
#include "content/content_store.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "startup/data_folder.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"
#include "support/answering_dialogs.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

using qh::test::FileBytes;
using test::Escaped;
using test::Reply;
using test::Request;
namespace fs = std::filesystem;

class BridgeFormTest : public testing::Test {
protected:
  BridgeFormTest() {
    manager_.FCurrent = std::make_unique<TProjectItem>(L"Bridge test", L"1.0", NewGuidString());
    form_ = std::make_unique<TfrmMain>(nullptr, manager_);
    form_->FContentStore = std::make_unique<ContentStore>();
  }

  std::vector<std::wstring> Post(std::wstring_view message) { return test::Dispatch(message, form_.get()); }

  TProjectManager manager_;
  std::unique_ptr<TfrmMain> form_;
  qh::test::ScratchFolder scratch_;
};

TEST_F(BridgeFormTest, ExtractsStoredEntriesToDiskFiles) {
  const std::string binary("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12);
  form_->FContentStore->Store(L"assets/note.txt", "stored note");
  form_->FContentStore->Store(L"img/dot.png", binary);
  const std::wstring folder = L"qhtest-extract-" + std::to_wstring(GetCurrentProcessId());
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{fs::path(GetExeFolder()) / folder};

  EXPECT_EQ(Post(Request("web.files.extractFile", {{"sourceFile", L"img/dot.png"}, {"targetFile", folder + L"/out/x.png"}})),
            std::vector{Reply(L"{success: true}")});
  EXPECT_EQ(FileBytes(cleanup.path / L"out" / L"x.png"), binary);
  const fs::path note = scratch_.path() / L"note.txt";
  EXPECT_EQ(Post(Request("web.files.extractFile", {{"sourceFile", L"assets/note.txt"}, {"targetFile", note.wstring()}})),
            std::vector{Reply(L"{success: true}")});
  EXPECT_EQ(FileBytes(note), "stored note");

  EXPECT_EQ(Post(Request("web.files.extractFile", {{"sourceFile", L"none.txt"}, {"targetFile", note.wstring()}})),
            std::vector{Reply(L"{success: false, error: \"File not found in VFS: none.txt\"}")});
  EXPECT_EQ(Post(Request("web.files.extractFile", {{"sourceFile", L"assets/note.txt"}, {"targetFile", L"out/CON"}})),
            std::vector{Reply(L"{success: false, error: \"Path not allowed: out\\\\CON\"}")});
  EXPECT_EQ(Post(Request("web.files.extractFile", {{"sourceFile", L"assets/note.txt"}})),
            std::vector{Reply(L"{success: false, error: \"Missing required parameters\"}")});
  EXPECT_EQ(FileBytes(note), "stored note");
}

TEST_F(BridgeFormTest, TheDataFolderIsAnsweredAndProtected) {
  std::optional<ScopedStorageDataFolder> data;
  data.emplace((scratch_.path() / L"data").wstring());
  fs::create_directories(AppDataFolder);
  EXPECT_EQ(Post(L"web.directory.getAppDataDir"),
            std::vector<std::wstring>{L"window.webDirectoryGetAppDataDirCallback(\"" + Escaped(AppDataFolder) + L"\\\\\");"});
  EXPECT_EQ(Post(Request("web.directory.deleteDirRecursively", {{"dirPath", scratch_.str()}})),
            std::vector{Reply(L"false, \"Refusing to delete a protected folder: " + Escaped(scratch_.str()) + L"\"")});
  EXPECT_TRUE(fs::exists(AppDataFolder));
  data.reset();
  ScopedStorageDataFolder none(L"");
  EXPECT_EQ(Post(L"web.directory.getAppDataDir"),
            std::vector<std::wstring>{L"window.webDirectoryGetAppDataDirCallback(null);"});
}

TEST_F(BridgeFormTest, DialogsAreOwnedByTheMainForm) {
  qh::test::AnsweringDialogs dialogs;
  HWND owner = nullptr;
  dialogs.onTaskDialog = [&](const TaskDialogRequest& request) {
    owner = request.owner;
    return TaskDialogResult{IDOK, false};
  };
  Post(Request("web.dialogs.message"));
  EXPECT_EQ(owner, form_->Handle());
}

}  // namespace
}  // namespace qh::bridge
