#include "support/packaged_app.h"

#include <fstream>

#include "support/scratch.h"
#include "tools/packer.h"

namespace qh::test {
namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::filesystem::path PackTestApplication(const std::filesystem::path& folder, const std::wstring& exeName,
                                          const TestApplication& app) {
  std::filesystem::path source = folder / L"src";
  for (const auto& [name, bytes] : app.files) WriteFile(source / L"app" / name, bytes);
  WriteFile(source / L"project.json", app.projectJson);
  PackRequest request{ProgramFolder() / L"quillhaven.exe", source / L"app", source / L"project.json",
                      folder / exeName, app.encrypt};
  PackApplication(request);
  return request.out;
}

ResourceModule::ResourceModule(const std::filesystem::path& file)
    : module_(LoadLibraryExW(file.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ResourceModule::~ResourceModule() {
  if (module_) FreeLibrary(module_);
}

}  // namespace qh::test
