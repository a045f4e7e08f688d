#pragma once
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qh::test {

// A project's JSON text: its title and guid, index.html its home page, no
// internet asked for, and `members` (each followed by a comma) in between.
std::string ProjectJson(std::string_view title, const std::wstring& guid, std::string_view members = {});

struct TestApplication {
  std::string projectJson;
  // Relative paths ("/" between folders) and contents.
  std::vector<std::pair<std::wstring, std::string>> files = {{L"index.html", "<p>test</p>"}};
  std::vector<std::wstring> encrypt;
  // RCDATA resources (name, bytes) added to the packaged executable, after the
  // packer's own (a same-named one is replaced), the archive kept after them.
  std::vector<std::pair<std::wstring, std::string>> resources;
};

// Packs the built runtime with the application into `folder`/`exeName`, with the
// packer's own code; the application's files and project go to `folder`/src.
std::filesystem::path PackTestApplication(const std::filesystem::path& folder, const std::wstring& exeName,
                                          const TestApplication& app);

// The main window of a running instance of the packaged program; none while
// it has none.
HWND MainWindowOf(const std::filesystem::path& program);

// The built packer run as a user runs it, what it prints written to `output`
// when one is named: its exit code, none when it did not end within a minute.
std::optional<unsigned long> RunPacker(const std::vector<std::wstring>& args, const std::filesystem::path& output = {});

// An executable loaded for its resources only, freed when the object goes.
class ResourceModule {
public:
  explicit ResourceModule(const std::filesystem::path& file);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  HMODULE get() const { return module_; }

private:
  HMODULE module_;
};

}  // namespace qh::test
