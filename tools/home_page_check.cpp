#include "tools/home_page_check.h"

#include <optional>

#include "common/failure.h"
#include "common/file_identity.h"
#include "common/file_url.h"
#include "common/path_text.h"
#include "tools/app_folder.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The system's reading of a path, with "." and ".." taken out also where it
// leaves them, in a path written "\\?\C:\...": there they would name no folder
// of their own.
fs::path NormalPath(const fs::path& path) { return LexicallyNormal(AbsolutePath(path)); }

// Where a file of this name lies within the application folder, if anywhere.
std::optional<fs::path> FolderHolding(const fs::path& app, std::wstring_view name) {
  for (const AppFolderFile& file : AppFolderFiles(app))
    if (SameTextIgnoreCase(file.path.filename().wstring(), name)) return file.path.parent_path();
  return std::nullopt;
}

}  // namespace

void CheckHomePage(const fs::path& app, const std::wstring& homePage) {
  if (homePage.empty() || IsWebUrl(homePage)) return;
  const std::wstring name(HomePageFileName(homePage));
  // The program cuts a query off before it looks the page up.
  const std::wstring file = name.substr(0, name.find(L'?'));
  fs::path top = NormalPath(app);
  if (!top.has_filename()) top = top.parent_path();  // a trailing separator
  const fs::path given(homePage);
  std::error_code error;

  if (!given.has_root_path()) {
    fs::path folder = NormalPath(top / given).parent_path();
    if (folder != top)
      throw Failure(L"The home page " + Quoted(homePage) + L" is not at the top of the application folder " +
                    Quoted(top.wstring()) + L" but in " + Quoted(folder.wstring()) + L", and the program opens " +
                    Quoted(name) + L" at the top of the packed files, where the page's relative addresses would "
                    L"miss. Pack the folder " + Quoted(folder.wstring()) + L" instead, with the home page " +
                    Quoted(name) + L".");
  }
  // A rooted home page names its own file: another of the same name at the top
  // is not it, though the program would open that one. The top may be named
  // another way there (a drive letter that maps it, a short name).
  const fs::path givenFolder = NormalPath(given).parent_path();
  const bool atTop = !given.has_root_path() || SameTextIgnoreCase(givenFolder.wstring(), top.wstring()) ||
                     IsSameFile(givenFolder, top);
  if (atTop && !file.empty() && fs::is_regular_file(top / file, error)) return;

  std::optional<fs::path> holder;
  if (given.has_root_path() && fs::is_regular_file(given, error))
    holder = given.parent_path();
  else if (!file.empty())
    holder = FolderHolding(top, file);
  std::wstring advice = holder ? L"Pack the folder " + Quoted(holder->wstring()) + L" instead."
                               : L"Pack the folder that holds " + Quoted(file) + L" at its top instead.";
  throw Failure(L"The home page " + Quoted(homePage) + L" is not a file at the top of the application folder " +
                Quoted(top.wstring()) + L", where the program opens it as " + Quoted(name) + L". " + advice);
}

}  // namespace qh
