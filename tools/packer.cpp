#include "tools/packer.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "common/failure.h"
#include "common/json.h"
#include "common/text.h"
#include "common/temporary_output.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "content/html_encryption.h"
#include "content/password_resource.h"
#include "startup/project_ids.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "tools/pack_project.h"
#include "tools/package_glob.h"
#include "content/pe_image.h"
#include "tools/zip_writer.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

std::wstring SystemMessage(DWORD error) {
  return L" (system error " + std::to_wstring(error) + L")";
}

void CheckInputs(const PackRequest& request) {
  std::error_code error;
  if (!fs::is_regular_file(request.runtime, error))
    throw Failure(L"Runtime executable not found: " + request.runtime.wstring());
  if (!fs::is_directory(request.app, error))
    throw Failure(L"Application folder not found: " + request.app.wstring());
  if (!fs::is_regular_file(request.project, error))
    throw Failure(L"Project file not found: " + request.project.wstring());
  if (request.out.empty() || fs::is_directory(request.out, error))
    throw Failure(L"The output must name a file: " + request.out.wstring());
  fs::path folder = fs::absolute(request.out, error).parent_path();
  if (!fs::is_directory(folder, error)) throw Failure(L"Output folder not found: " + folder.wstring());
}

struct Project {
  std::string settingsText;  // what the settings resource enciphers
  TProjectItem record{L"", L"", L""};
};

// The record is written back compactly: the runtime takes the text for JSON by
// its first line ("{" followed by a quote), which a hand-formatted file need not
// satisfy, and the tree keeps member order, duplicates and number texts.
Project ReadProject(const fs::path& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) throw Failure(L"Project file cannot be read: " + path.wstring());
  std::string_view text = *bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<json::Value> root = json::Parse(text);
  if (!root) throw Failure(L"Project file is not valid JSON (UTF-8): " + path.wstring());
  const json::Value* project = root->Find("project");
  if (!project || !project->IsObject())
    throw Failure(L"Project file has no \"project\" object: " + path.wstring());
  Project result;
  try {
    ReadProjectObject(*project, result.record, L"");
  } catch (const Failure& failure) {
    throw Failure(L"Project file cannot be used: " + failure.message());
  }
  result.settingsText = json::Write(*root);
  return result;
}

uint32_t DosTimeOf(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  WORD date = 0, time = 0;
  if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
      FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToDosDateTime(&local, &date, &time))
    return (uint32_t{date} << 16) | time;
  return (uint32_t{0x21} << 16);  // 1980-01-01, the earliest DOS date
}

struct AppFile {
  fs::path path;
  std::wstring name;  // relative, "/" between folders
};

std::vector<AppFile> ListAppFiles(const fs::path& folder) {
  std::vector<AppFile> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error))
      files.push_back({it->path(), it->path().lexically_relative(folder).generic_wstring()});
  }
  if (error) throw Failure(L"Application folder cannot be read: " + folder.wstring());
  if (files.empty()) throw Failure(L"Application folder holds no files: " + folder.wstring());
  // A stable order, so the same input gives the same archive.
  std::sort(files.begin(), files.end(), [](const AppFile& a, const AppFile& b) { return a.name < b.name; });
  return files;
}

// Enciphered entries carry ".qhvx" and the content password: the project's
// content hash exactly as stored, or its GUID when the hash is blank.
std::string BuildArchive(const PackRequest& request, const TProjectItem& record, PackSummary& summary) {
  std::vector<AppFile> files = ListAppFiles(request.app);
  std::vector<bool> patternUsed(request.encrypt.size(), false);
  std::wstring password;
  if (!request.encrypt.empty()) {
    password = ContentPasswordOf(record);
    if (TrimView(password).empty())
      throw Failure(L"Cannot encipher: the project has neither a content hash nor a GUID");
  }
  ZipWriter zip;
  for (const AppFile& file : files) {
    bool encipher = false;
    for (size_t i = 0; i < request.encrypt.size(); ++i) {
      if (MatchesPackageGlob(request.encrypt[i], file.name)) patternUsed[i] = encipher = true;
    }
    std::optional<std::string> bytes = ReadFileBytes(file.path);
    if (!bytes) throw Failure(L"Application file cannot be read: " + file.path.wstring());
    std::string name = WideToUtf8(file.name);
    if (encipher) {
      *bytes = THTMLEncryption::EncryptBytes(*bytes, password);
      name += ".qhvx";
      ++summary.enciphered;
    }
    zip.Add(name, *bytes, DosTimeOf(file.path));
    ++summary.files;
  }
  // A mistyped pattern would silently ship plain files.
  for (size_t i = 0; i < request.encrypt.size(); ++i)
    if (!patternUsed[i]) throw Failure(L"--encrypt pattern matches no file: " + request.encrypt[i]);
  return zip.Finish();
}

void WriteResource(HANDLE update, const wchar_t* name, const std::string& bytes) {
  std::wstring upper(name);
  CharUpperW(upper.data());  // stored names are upper case; lookups fold case to match
  if (!UpdateResourceW(update, RT_RCDATA, upper.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                       const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size())))
    throw Failure(L"Cannot add the resource " + upper + SystemMessage(GetLastError()));
}

// Rewriting the resources rebuilds the image and drops anything after it, so the
// resources go in first.
void WriteResources(const fs::path& file, const std::string& settings, const std::string& password) {
  HANDLE update = BeginUpdateResourceW(file.c_str(), FALSE);
  if (!update) throw Failure(L"Cannot open the runtime's resources" + SystemMessage(GetLastError()));
  try {
    WriteResource(update, kSettingsResourceName, settings);
    WriteResource(update, kPasswordResourceName, password);
  } catch (...) {
    EndUpdateResourceW(update, TRUE);
    throw;
  }
  if (!EndUpdateResourceW(update, FALSE))
    throw Failure(L"Cannot write the runtime's resources" + SystemMessage(GetLastError()));
}

// Where the runtime will look for the archive; refuses a file that is no
// executable the runtime could read.
uint64_t ImageEnd(std::string_view file) {
  PeImage image = ReadPeImage(file);
  if (image.problem)
    throw Failure(L"The runtime is not a Windows executable (" + std::wstring(image.problem) + L")");
  return image.end;
}

// The archive starts exactly where the image ends: whatever stood after the image
// (a symbol table, an earlier archive) is cut off, a short file padded.
void AppendArchive(const fs::path& file, const std::string& archive) {
  std::optional<std::string> image = ReadFileBytes(file);
  if (!image) throw Failure(L"Cannot read the temporary output: " + file.wstring());
  image->resize(static_cast<size_t>(ImageEnd(*image)), '\0');
  image->append(archive);
  UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!handle || !WriteFile(handle.get(), image->data(), static_cast<DWORD>(image->size()), &written, nullptr) ||
      written != image->size() || !FlushFileBuffers(handle.get()))
    throw Failure(L"Cannot write the temporary output: " + file.wstring() + SystemMessage(GetLastError()));
}

PackSummary PackChecked(const PackRequest& request, const PackProject& project) {
  PackSummary summary;
  std::string archive = BuildArchive(request, *project.manager.FCurrent, summary);

  // A fresh settings password for every package.
  std::wstring settingsPassword = NewGuidString();
  std::string settings = THTMLEncryption::EncryptBytes(project.settingsText, settingsPassword);

  // The packaged file grows beside the output and replaces it only when complete.
  TemporaryOutput temporary(request.out);
  if (!CopyFileW(request.runtime.c_str(), temporary.path().c_str(), FALSE))
    throw Failure(L"Cannot copy the runtime to " + temporary.path().wstring() + SystemMessage(GetLastError()));
  SetFileAttributesW(temporary.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteResources(temporary.path(), settings, ScramblePassword(settingsPassword));
  AppendArchive(temporary.path(), archive);
  temporary.CommitTo(request.out);
  return summary;
}

}  // namespace

PackProject LoadPackProject(const fs::path& file) {
  if (IsWebProjectFile(file)) return LoadWebProject(file);
  Project project = ReadProject(file);
  PackProject result;
  result.manager.ReplaceCurrent(std::make_unique<TProjectItem>(project.record));
  result.settingsText = std::move(project.settingsText);
  return result;
}

// The inputs are checked before the project is read, so a missing runtime or
// folder is reported first.
PackSummary PackApplication(const PackRequest& request) {
  CheckInputs(request);
  ImageEnd(ReadFileBytes(request.runtime).value_or(std::string()));
  return PackChecked(request, LoadPackProject(request.project));
}

PackSummary PackApplication(const PackRequest& request, const PackProject& project) {
  CheckInputs(request);
  ImageEnd(ReadFileBytes(request.runtime).value_or(std::string()));
  return PackChecked(request, project);
}

}  // namespace qh
