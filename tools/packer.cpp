#include "tools/packer.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "common/failure.h"
#include "common/file_read.h"
#include "common/system_error.h"
#include "common/file_identity.h"
#include "common/path_text.h"
#include "common/json.h"
#include "common/text.h"
#include "common/replacing_file.h"
#include "common/text_file.h"
#include "content/html_encryption.h"
#include "content/password_resource.h"
#include "common/pe_image.h"
#include "content/zip_archive.h"
#include "project_editing/project_file_kind.h"
#include "startup/project_ids.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "tools/app_folder.h"
#include "tools/home_page_check.h"
#include "tools/language_index.h"
#include "tools/pack_project.h"
#include "tools/package_glob.h"
#include "tools/withheld_files.h"
#include "tools/zip_writer.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

std::wstring SystemMessage(DWORD error) {
  return L" (system error " + std::to_wstring(error) + L")";
}

bool Absent(const fs::path& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Who one of the packer's own files is. Without it the packer could not tell
// that file in the folder it packs, or under the output it replaces, so it
// refuses rather than pack on.
FileIdentity KnownIdentity(const fs::path& path, const wchar_t* what) {
  std::optional<FileIdentity> identity = IdentityOf(path);
  if (!identity)
    throw Failure(std::wstring(L"Cannot tell which file the ") + what + L" is (" + SystemErrorText(GetLastError()) +
                  L"): " + path.wstring());
  return *identity;
}

bool IsInsideFolder(const fs::path& file, const fs::path& folder) {
  const std::optional<FileIdentity> top = IdentityOf(folder);
  if (!top) return false;
  for (fs::path at = AbsolutePath(file).parent_path(); at.has_relative_path(); at = at.parent_path())
    if (IdentityOf(at) == top) return true;
  return IdentityOf(AbsolutePath(file).root_path()) == top;
}

// The output replaces only a package the packer made. Anything else there is
// the user's: the project file or the runtime, replaced, would be gone, and a
// file of the application would be packed and then overwritten. Returns
// whether a file has the output's name.
bool CheckOutputMayBeReplaced(const PackRequest& request) {
  if (Absent(request.out)) return false;
  const FileIdentity out = KnownIdentity(request.out, L"output");
  std::wstring what;
  if (out == KnownIdentity(request.project, L"project file"))
    what = L"the project file";
  else if (out == KnownIdentity(request.runtime, L"runtime"))
    what = L"the runtime";
  else if (IsPackage(request.out))
    return true;
  else if (IsInsideFolder(request.out, request.app))
    what = L"a file of the application folder";
  else
    what = L"a file that is no package";
  throw Failure(L"The output " + request.out.wstring() + L" is " + what +
                L", and the packer replaces only a package it made: the file was left as it is. Name another output.");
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
  fs::path folder = AbsolutePath(request.out).parent_path();
  if (!fs::is_directory(folder, error)) throw Failure(L"Output folder not found: " + folder.wstring());
  CheckOutputMayBeReplaced(request);
}

// The pack may take minutes after the first vetting, and another program may
// make a file under the output's name meanwhile: it is vetted again at the
// replace, and a name found free is taken only while no file has it, which the
// system settles in the rename itself. Only between the second vetting of a
// package there and the rename that replaces it can a file put there go
// unseen: no rename replaces only the file it was shown.
void PutOutputInPlace(ReplacingFile& output, const PackRequest& request) {
  if (CheckOutputMayBeReplaced(request)) return output.Commit();
  if (output.PlaceIfFree()) return;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    throw Failure(L"The output " + request.out.wstring() +
                  L" was made by another program while the pack ran, and the packer replaces only a package it "
                  L"made: the file was left as it is. Name another output.");
  throw Failure(L"Cannot place the output " + request.out.wstring() + SystemMessage(error));
}

// The GUID names the single-instance lock, the data folder and the registry key
// of the application: two packages whose GUIDs are empty or lead to the same
// place would share them, and the second one started would silently end.
void CheckGuid(const std::wstring& guid) {
  if (guid.empty()) throw Failure(L"The project has no \"guid\"");
  if (!IsPlainFileName(guid))
    throw Failure(L"The project's \"guid\" must be usable as one folder name: \"" + guid + L"\"");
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
  CheckGuid(result.record.FGUID);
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
  uint64_t size = 0;
  bool encipher = false;
};

// The packer's own files may lie in the application folder, and by default
// they do: the output and the project file beside the home page. Packed, each
// package would hold the one made before it, and the project file would ship
// its content password, which opens every enciphered entry. They are known by
// who they are, whatever name reached them: a drive letter that maps the
// folder, a short name, another letter case or prefix.
class OwnFiles {
public:
  explicit OwnFiles(const PackRequest& request)
      : files_{Own(request.out, L"output", Absent(request.out)), Own(request.project, L"project file", false)} {}
  bool Holds(const fs::path& file, uint64_t size) const {
    for (const Own& own : files_)
      if (own.identity && own.size == size && IdentityOf(file) == own.identity) return true;
    return false;
  }

private:
  // The size spares asking every file of the folder who it is. An output not
  // yet made has no identity and nothing to leave out.
  struct Own {
    Own(const fs::path& path, const wchar_t* what, bool absent) {
      if (absent) return;
      identity = KnownIdentity(path, what);
      std::error_code error;
      size = fs::file_size(path, error);
      if (error) throw Failure(std::wstring(L"Cannot tell the size of the ") + what + L": " + path.wstring());
    }
    std::optional<FileIdentity> identity;
    uint64_t size = 0;
  };
  Own files_[2];
};

// An entry or an archive the runtime's reader refuses would be missing from the
// running application with nothing but a debug line to say so: the packer
// refuses it instead, under the same limits, naming the file.
class ReaderLimits {
public:
  void Check(const AppFile& file, uint64_t size) {
    if (size > kLimits.maxEntrySize)
      throw Failure(L"Application file is larger than the runtime reads (" + Gib(kLimits.maxEntrySize) +
                    L"): " + file.path.wstring());
    total_ += size;
    if (total_ > kLimits.maxTotalSize)
      throw Failure(L"The application's files together are larger than the runtime reads (" +
                    Gib(kLimits.maxTotalSize) + L"), passed at: " + file.path.wstring());
  }

private:
  static constexpr ZipLimits kLimits{};
  static std::wstring Gib(uint64_t bytes) { return std::to_wstring(bytes >> 30) + L" GiB"; }
  uint64_t total_ = 0;
};

// The count and the sizes come from the listing, so they are checked before
// any file is read: a file too large for the runtime is refused at once, not
// after it was read to be told from a project. Files left out count too. Each
// file is then told from the packing side's own by no more than its first
// bytes.
std::vector<AppFile> ListAppFiles(const PackRequest& request, PackSummary& summary) {
  const fs::path& folder = request.app;
  const OwnFiles own(request);
  std::vector<AppFile> listed;
  for (const AppFolderFile& file : AppFolderFiles(folder, request.stop)) {
    const fs::path& path = file.path;
    std::error_code error;
    uint64_t size = fs::file_size(path, error);
    if (error) throw Failure(L"Application file cannot be read: " + path.wstring());
    if (own.Holds(path, size)) continue;
    listed.push_back({path, file.name, size});
  }
  if (listed.size() > kMaxZipEntries)
    throw Failure(L"The application has too many files for a ZIP archive: " + std::to_wstring(listed.size()) +
                  L", at most " + std::to_wstring(kMaxZipEntries));
  ReaderLimits planned;
  for (const AppFile& file : listed) planned.Check(file, file.size);
  std::vector<AppFile> files;
  for (AppFile& file : listed) {
    ThrowIfStopped(request.stop);
    // Another project or an earlier package beside the application: either
    // opens every enciphered entry.
    if (std::optional<std::wstring> why = WhyWithheld(file.path)) {
      summary.leftOut.push_back({file.path, std::move(*why)});
      continue;
    }
    files.push_back(std::move(file));
  }
  if (files.empty()) throw Failure(L"Application folder holds no files: " + folder.wstring());
  // A stable order, so the same input gives the same archive.
  std::sort(files.begin(), files.end(), [](const AppFile& a, const AppFile& b) { return a.name < b.name; });
  return files;
}

constexpr std::wstring_view kCipherSuffix = L".qhvx";

// Every check that needs no file's bytes comes before any file is read whole:
// a file too large for the runtime may also be too large to read.
std::vector<AppFile> PlanArchive(const PackRequest& request, PackSummary& summary) {
  std::vector<AppFile> files = ListAppFiles(request, summary);
  std::vector<bool> patternUsed(request.encrypt.size(), false);
  for (AppFile& file : files) {
    for (size_t i = 0; i < request.encrypt.size(); ++i) {
      if (MatchesPackageGlob(request.encrypt[i], file.name)) patternUsed[i] = file.encipher = true;
    }
    // The runtime takes any entry of that ending for an enciphered one: it
    // would serve a plain file deciphered into noise, and one named as an
    // enciphered file is stored would stand twice in the archive. It files the
    // entry under its name less the suffix, and skips one left without a name.
    if (!file.encipher && EndsWithIgnoreAsciiCase(file.name, kCipherSuffix)) {
      if (file.name.size() == kCipherSuffix.size())
        throw Failure(L"An application file named just \"" + std::wstring(kCipherSuffix) +
                      L"\" has no name the runtime could find it by: " + file.path.wstring());
      throw Failure(L"An application file that is not enciphered ends in \"" + std::wstring(kCipherSuffix) +
                    L"\", which the runtime takes for an enciphered one: " + file.path.wstring() + L". Rename it.");
    }
  }
  // A mistyped pattern would silently ship plain files.
  for (size_t i = 0; i < request.encrypt.size(); ++i)
    if (!patternUsed[i]) throw Failure(L"--encrypt pattern matches no file: " + request.encrypt[i]);
  return files;
}

// Enciphered entries carry ".qhvx" and the content password: the project's
// content hash exactly as stored, or its GUID when the hash is blank. Each
// entry goes to the output as it is made: the archive is never held whole.
void WriteArchive(const std::vector<AppFile>& files, const PackRequest& request, const TProjectItem& record,
                  ReplacingFile& output, PackSummary& summary) {
  // Never blank: the GUID is a plain folder name.
  const std::wstring password = ContentPasswordOf(record);
  ZipWriter zip([&](std::string_view bytes) { output.Append(bytes); }, request.stop);
  ReaderLimits written;
  for (const AppFile& file : files) {
    std::string bytes;
    try {
      bytes = ReadWholeFile(file.path.wstring(), request.stop);
    } catch (const Failure& failure) {
      ThrowIfStopped(request.stop);
      throw Failure(L"Application file cannot be read: " + file.path.wstring() + L" (" + failure.message() + L")");
    }
    std::string name = WideToUtf8(file.name);
    if (file.encipher) {
      bytes = THTMLEncryption::EncryptBytes(bytes, password);
      name += WideToUtf8(kCipherSuffix);
      ++summary.enciphered;
    }
    // What is stored: enciphering adds bytes, and the file may have grown.
    written.Check(file, bytes.size());
    zip.Add(name, bytes, DosTimeOf(file.path));
    ++summary.files;
  }
  zip.Finish();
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
void WriteResources(const fs::path& file, const std::string& settings, const std::string& password,
                    const std::string& languageIndex) {
  HANDLE update = BeginUpdateResourceW(file.c_str(), FALSE);
  if (!update) throw Failure(L"Cannot open the runtime's resources" + SystemMessage(GetLastError()));
  try {
    WriteResource(update, kSettingsResourceName, settings);
    WriteResource(update, kPasswordResourceName, password);
    if (!languageIndex.empty()) WriteResource(update, kLanguageIndexResourceName, languageIndex);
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
// (a symbol table, an earlier archive) is cut off, a short file padded. The
// temporary file is written again from its start, the image first.
void StartWithImage(ReplacingFile& output) {
  std::string image = ReadWholeFile(output.temporary().wstring());
  image.resize(static_cast<size_t>(ImageEnd(image)), '\0');
  output.Append(image);
}

PackSummary PackChecked(const PackRequest& request, const PackProject& project) {
  CheckHomePage(request.app, project.manager.FCurrent->FHomePage);
  // Abandoned by a pack that was ended before it could clean up.
  RemoveAbandonedTemporariesOf(request.out);
  PackSummary summary;
  const std::vector<AppFile> files = PlanArchive(request, summary);

  // A fresh settings password for every package.
  std::wstring settingsPassword = NewGuidString();
  std::string settings = THTMLEncryption::EncryptBytes(project.settingsText, settingsPassword);

  // Without the index the runtime offers no choice of language.
  std::string languageIndex;
  if (OffersAllLanguages(*project.manager.FCurrent)) {
    languageIndex = LanguageIndexOf(request.runtime);
    if (languageIndex.empty()) throw Failure(L"The runtime carries no language table to offer");
  }

  // The packaged file grows beside the output and replaces it only when complete.
  ReplacingFile output(request.out);
  if (!CopyFileW(request.runtime.c_str(), output.temporary().c_str(), FALSE))
    throw Failure(L"Cannot copy the runtime to " + output.temporary().wstring() + SystemMessage(GetLastError()));
  SetFileAttributesW(output.temporary().c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteResources(output.temporary(), settings, ScramblePassword(settingsPassword), languageIndex);
  StartWithImage(output);
  WriteArchive(files, request, *project.manager.FCurrent, output, summary);
  ThrowIfStopped(request.stop);
  PutOutputInPlace(output, request);
  return summary;
}

}  // namespace

// An older text project is read from the file named, whatever its extension.
PackProject LoadPackProject(const fs::path& file) {
  if (IsWebProjectFile(file) || ClassifyProjectFile(AbsolutePath(file).wstring()) == ProjectFileKind::LegacyText) {
    PackProject project = LoadWebProject(file);
    // A GUID made at every pack would give each build a new data folder (its
    // users' storage and settings left behind) and a new one-instance lock.
    if (project.guidMade)
      throw Failure(L"The project file has no \"GUID\" line, so every pack would give the application a new "
                    L"identity (its data folder and its one-instance lock): " + file.wstring() +
                    L". Add the line \"GUID=" + NewGuidString() +
                    L"\" to it, or save it as a JSON project with --save-project, which keeps the GUID it gets.");
    CheckGuid(project.manager.FCurrent->FGUID);
    return project;
  }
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
