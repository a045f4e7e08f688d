/*
 * Packs a small application with the packer's own code for tests, and can then add extra RCDATA
 * resources to the result. It also finds a packed program's main window, runs the packer as a
 * separate process, and loads an executable for its resources. Packing writes the application's
 * files and project.json under folder/src and hands them, with the built runtime from the program
 * folder, to PackApplication. Resources are added only after that, because the archive has to stay
 * after the image.
 */
#include "support/packaged_app.h"

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "common/json.h"
#include "common/pe_image.h"
#include "common/text.h"
#include "common/text_file.h"
#include "startup/app_instance.h"
#include "support/child_process.h"
#include "support/scratch.h"
#include "tools/packer.h"

namespace qh::test {
namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Parent folders are made first, so a file in a sub-folder of the application can be written
  // directly.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Rewriting the resources rebuilds the image and drops what follows it, so the
// archive is taken off first and put back at the new end of the image.
void AddResources(const std::filesystem::path& exe, const std::vector<std::pair<std::wstring, std::string>>& resources) {
  std::string file = ReadFileBytes(exe).value_or(std::string());
  // The image's end, as ReadPeImage reports it, splits the file: the image comes before it and the
  // archive after it.
  uint64_t imageEnd = ReadPeImage(file).end;
  std::string archive = file.substr(static_cast<size_t>(imageEnd));
  WriteFile(exe, file.substr(0, static_cast<size_t>(imageEnd)));
  // FALSE keeps the resources already in the file, the packer's among them, and UpdateResourceW
  // replaces one of the same name.
  HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
  // A fatal gtest assertion here returns only from this helper, not from the test that called it.
  ASSERT_NE(update, nullptr);
  for (const auto& [name, bytes] : resources) {
    std::wstring upper = name;
    CharUpperW(upper.data());  // as the packer stores names
    EXPECT_TRUE(UpdateResourceW(update, RT_RCDATA, upper.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size())));
  }
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
  std::string image = ReadFileBytes(exe).value_or(std::string());
  // Whatever the resource update left after the rebuilt image is cut off, so the archive again
  // starts exactly where the image ends.
  image.resize(static_cast<size_t>(ReadPeImage(image).end), '\0');
  WriteFile(exe, image + archive);
}

}  // namespace

HWND MainWindowOf(const std::filesystem::path& program) {
  // Looks the window up by the class named after the instance id built from the program's path;
  // the result is null when no such window exists.
  return FindWindowW(BuildAppInstanceIdFor(program.wstring()).c_str(), nullptr);
}

std::string ProjectJson(std::string_view title, const std::wstring& guid, std::string_view members) {
  // The title goes through the JSON writer so its quotes are escaped, but the guid is inserted as
  // UTF-8 without escaping; members sit just before requireInternet, each carrying its own
  // trailing comma.
  return R"({"project":{"appTitle":)" + json::Write(json::Value::String(std::string(title))) + R"(,"guid":")" +
         WideToUtf8(guid) + R"(","homePage":"index.html",)" + std::string(members) + R"("requireInternet":false}})";
}

std::filesystem::path PackTestApplication(const std::filesystem::path& folder, const std::wstring& exeName,
                                          const TestApplication& app) {
  std::filesystem::path source = folder / L"src";
  for (const auto& [name, bytes] : app.files) WriteFile(source / L"app" / name, bytes);
  WriteFile(source / L"project.json", app.projectJson);
  PackRequest request{ProgramFolder() / L"quillhaven.exe", source / L"app", source / L"project.json",
                      folder / exeName, app.encrypt};
  PackApplication(request);
  // Resources are added only after packing, since AddResources moves the archive the packer wrote
  // behind them.
  if (!app.resources.empty()) AddResources(request.out, app.resources);
  return request.out;
}

std::optional<unsigned long> RunPacker(const std::vector<std::wstring>& args, const std::filesystem::path& output) {
  // A failed start is only a non-fatal failure here, and the wait still runs.
  ChildProcess packer(ProgramFolder() / L"qhpack.exe", args, {}, output);
  EXPECT_TRUE(packer.started());
  return packer.WaitForExit(std::chrono::minutes(1));
}

ResourceModule::ResourceModule(const std::filesystem::path& file)
    : module_(LoadLibraryExW(file.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}

ResourceModule::~ResourceModule() {
  if (module_) FreeLibrary(module_);
}

}  // namespace qh::test
