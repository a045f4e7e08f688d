#pragma once
#include <filesystem>
#include <string>

namespace qh {

// The packaged program opens a local home page by its file name alone, at the
// top of the packaged files. Refuses (qh::Failure naming the home page, the
// folder and the folder to pack instead) a home page that would then not be
// found there, or whose own folders would be dropped so that its relative
// addresses miss. A web address, or no home page, passes.
void CheckHomePage(const std::filesystem::path& app, const std::wstring& homePage);

}  // namespace qh
