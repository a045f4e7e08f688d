/*
 * Parses the packer's command line as option-value pairs into a PackRequest, mapping each path
 * option to its field through a member pointer so that checks for duplicates and missing options
 * run over one table. --encrypt may repeat and collects patterns; --save-project switches to a
 * separate check that allows --project alone; otherwise every path option is required, except
 * --app and --out when the project is a ".web" file.
 */
#include "tools/pack_arguments.h"

#include <array>

#include "common/failure.h"
#include "tools/pack_project.h"

namespace qh {
namespace {

struct PathOption {
  const wchar_t* name;
  // Pointer to the PackRequest field the option fills.
  std::filesystem::path PackRequest::*member;
};

constexpr std::array kPathOptions = {
    PathOption{L"--runtime", &PackRequest::runtime},
    PathOption{L"--app", &PackRequest::app},
    PathOption{L"--project", &PackRequest::project},
    PathOption{L"--out", &PackRequest::out},
    PathOption{L"--save-project", &PackRequest::saveProject},
};

// Empty means absent: an empty value is refused while parsing.
bool Given(const PackRequest& request, const PathOption& option) { return !(request.*option.member).empty(); }

// Saving a project file is a command of its own: it reads the project and
// writes the project file, nothing else.
void CheckSaveProject(const PackRequest& request) {
  if (request.project.empty()) throw Failure(L"--save-project needs --project");
  for (const PathOption& option : kPathOptions)
    if (option.member != &PackRequest::project && option.member != &PackRequest::saveProject && Given(request, option))
      throw Failure(std::wstring(L"--save-project takes --project only, not ") + option.name);
  if (!request.encrypt.empty()) throw Failure(L"--save-project takes --project only, not --encrypt");
}

// A ".web" project gives the application folder and the output file itself.
bool MayComeFromProject(const PackRequest& request, const PathOption& option) {
  return (option.member == &PackRequest::app || option.member == &PackRequest::out) &&
         IsWebProjectFile(request.project);
}

}  // namespace

bool AsksForUsage(const std::vector<std::wstring>& args) {
  if (args.empty()) return true;
  for (const std::wstring& arg : args)
    if (arg == L"--help" || arg == L"-h" || arg == L"/?" || arg == L"-?") return true;
  return false;
}

PackRequest ParsePackArguments(const std::vector<std::wstring>& args) {
  PackRequest request;
  // Steps two at a time: args[i] is the option and args[i + 1] its value, so {"--encrypt", "a",
  // "--encrypt", "b"} fills encrypt with two patterns.
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::wstring& option = args[i];
    // A file named alone ("qhpack app.web") is no option that lacks its value.
    if (!option.starts_with(L"--")) throw Failure(L"Every argument belongs to an option: " + option);
    const PathOption* known = nullptr;
    for (const PathOption& candidate : kPathOptions)
      if (option == candidate.name) known = &candidate;
    if (!known && option != L"--encrypt") throw Failure(L"Unknown option: " + option);
    if (i + 1 >= args.size() || args[i + 1].empty()) throw Failure(option + L" needs a value");
    const std::wstring& value = args[i + 1];
    if (!known) {
      request.encrypt.push_back(value);
      continue;
    }
    std::filesystem::path& target = request.*known->member;
    // A path option may be given once; a second one is refused, while --encrypt, handled above,
    // appends each value.
    if (!target.empty()) throw Failure(option + L" is given twice");
    target = value;
  }
  if (!request.saveProject.empty()) {
    CheckSaveProject(request);
    return request;
  }
  for (const PathOption& option : kPathOptions) {
    // saveProject is optional here, and a ".web" project may leave --app and --out out.
    if (option.member == &PackRequest::saveProject || Given(request, option) || MayComeFromProject(request, option))
      continue;
    throw Failure(std::wstring(option.name) + L" is missing");
  }
  return request;
}

}  // namespace qh
