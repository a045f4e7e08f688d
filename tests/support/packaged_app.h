#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qh::test {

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
