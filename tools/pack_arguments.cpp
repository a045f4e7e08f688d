#include "tools/pack_arguments.h"

#include <array>

#include "common/failure.h"

namespace qh {
namespace {

struct PathOption {
  const wchar_t* name;
  std::filesystem::path PackRequest::*member;
};

constexpr std::array kPathOptions = {
    PathOption{L"--runtime", &PackRequest::runtime},
    PathOption{L"--app", &PackRequest::app},
    PathOption{L"--project", &PackRequest::project},
    PathOption{L"--out", &PackRequest::out},
};

}  // namespace

PackRequest ParsePackArguments(const std::vector<std::wstring>& args) {
  PackRequest request;
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::wstring& option = args[i];
    if (i + 1 >= args.size() || args[i + 1].empty()) throw Failure(option + L" needs a value");
    const std::wstring& value = args[i + 1];
    if (option == L"--encrypt") {
      request.encrypt.push_back(value);
      continue;
    }
    const PathOption* known = nullptr;
    for (const PathOption& candidate : kPathOptions)
      if (option == candidate.name) known = &candidate;
    if (!known) throw Failure(L"Unknown option: " + option);
    std::filesystem::path& target = request.*known->member;
    if (!target.empty()) throw Failure(option + L" is given twice");
    target = value;
  }
  for (const PathOption& option : kPathOptions)
    if ((request.*option.member).empty()) throw Failure(std::wstring(option.name) + L" is missing");
  return request;
}

}  // namespace qh
