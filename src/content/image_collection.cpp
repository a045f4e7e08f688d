#include "content/image_collection.h"

#include <new>

#include "common/failure.h"
#include "common/file_read.h"
#include "common/path_text.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/picture_decoder.h"

namespace qh {
namespace {

// Read, not mapped: the page names the file, and a read error underneath (a
// share or a stick pulled meanwhile) must fail the picture, not raise an
// in-page error in the decoder. A file past the limit fails it as well, before
// any of it is read: this runs on the window's thread.
std::optional<DecodedImage> DecodePictureFile(const std::filesystem::path& path) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(path.wstring(), {}, kLongestPictureFile);
  } catch (const Failure&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return DecodePicture(bytes);
}

// Whether `path` lies inside `folder` (both absolute and in normal form).
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto part = path.begin();
  for (const auto& folderPart : folder) {
    if (folderPart.empty()) continue;  // the trailing separator of a folder
    if (part == path.end() || !EqualsIgnoreAsciiCase(part->wstring(), folderPart.wstring())) return false;
    ++part;
  }
  return part != path.end();
}

}  // namespace

ImageCollection::ImageCollection(const ContentStore& store, std::filesystem::path exeFolder)
    : store_(store), exeFolder_(LexicallyNormal(AbsolutePath(exeFolder))) {}

// The first of the four names that a binary entry holds, or empty.
std::wstring ImageCollection::StoreNameOf(std::wstring_view ImagePath) const {
  std::vector<std::wstring> names = {std::wstring(ImagePath), WithBackslashes(ImagePath)};
  if (ImagePath.starts_with(L'/')) {
    names.emplace_back(ImagePath.substr(1));
    names.push_back(WithBackslashes(ImagePath.substr(1)));
  }
  for (const std::wstring& name : names) {
    const ContentEntry* entry = store_.FindExact(name);
    if (entry && entry->kind == ContentKind::Binary) return name;
  }
  return {};
}

bool ImageCollection::ImageExistsInVFS(std::wstring_view ImagePath) const {
  return !ImagePath.empty() && !StoreNameOf(ImagePath).empty();
}

// The file the path names inside the executable's folder, or empty: a page's
// icon path never leads the program out of its own folder (and never to another
// machine). A relative path, even one with a leading separator, counts from
// the folder.
std::filesystem::path ImageCollection::FileInsideFolder(std::wstring_view ImagePath) const {
  std::filesystem::path candidate(ImagePath);
  if (!candidate.has_root_name()) {
    std::wstring_view relative = ImagePath;
    while (relative.starts_with(L'/') || relative.starts_with(L'\\')) relative.remove_prefix(1);
    if (relative.empty()) return {};
    candidate = exeFolder_ / relative;
  }
  candidate = LexicallyNormal(candidate);
  std::error_code error;
  if (!Inside(candidate, exeFolder_) || !std::filesystem::is_regular_file(candidate, error)) return {};
  return candidate;
}

std::wstring ImageCollection::ResolveImagePath(std::wstring_view ImagePath) const {
  if (std::wstring name = StoreNameOf(ImagePath); !name.empty()) return name;
  if (std::filesystem::path file = FileInsideFolder(ImagePath); !file.empty()) return file.wstring();
  return std::wstring(ImagePath);
}

int ImageCollection::IndexOfName(std::wstring_view name) const {
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i].first == name) return static_cast<int>(i);
  return -1;
}

int ImageCollection::LoadImageFromVFSToCollection(std::wstring_view AFileName) {
  const ContentEntry* entry = store_.Find(AFileName);
  if (!entry || entry->kind != ContentKind::Binary) return -1;
  // One entry asked for by several names ("/icons/a.png", "ICONS/A.PNG") is
  // decoded and kept once, under the name the store gives it.
  if (int known = IndexOfName(entry->name); known >= 0) return known;
  std::optional<DecodedImage> image = DecodePicture(entry->bytes);
  if (!image) return -1;
  pictures_.emplace_back(entry->name, std::move(*image));
  return Count() - 1;
}

int ImageCollection::LoadImageIntoCollection(std::wstring_view ImagePath) {
  if (ImagePath.empty()) return -1;
  std::wstring asked(ImagePath);
  if (auto known = indexOfPath_.find(asked); known != indexOfPath_.end()) return known->second;
  int index = -1;
  std::wstring resolved = ResolveImagePath(ImagePath);
  if (ImageExistsInVFS(resolved)) {
    index = LoadImageFromVFSToCollection(resolved);
  } else if (std::filesystem::path file = FileInsideFolder(resolved); !file.empty()) {
    index = IndexOfName(file.wstring());
    if (index < 0) {
      if (std::optional<DecodedImage> image = DecodePictureFile(file)) {
        pictures_.emplace_back(file.wstring(), std::move(*image));
        index = Count() - 1;
      }
    }
  }
  if (index >= 0) indexOfPath_.emplace(std::move(asked), index);
  return index;
}

}  // namespace qh
