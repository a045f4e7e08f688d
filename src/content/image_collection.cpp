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

ImageCollection::ImageCollection(const ContentStore& store, std::filesystem::path exeFolder, Keep keep)
    : store_(store), exeFolder_(LexicallyNormal(AbsolutePath(exeFolder))), keep_(std::move(keep)) {}

// Only the first frame is ever shown beside a menu item.
DecodedImage ImageCollection::Kept(DecodedImage image) const {
  image.frames.resize(1);
  image.frames.shrink_to_fit();
  return keep_ ? keep_(std::move(image)) : image;
}

int ImageCollection::Add(std::wstring name, DecodedImage image, std::optional<FileVersion> file) {
  indexOfName_.emplace(name, Count());
  pictures_.push_back({std::move(name), Kept(std::move(image)), file});
  return Count() - 1;
}

void ImageCollection::KeepAs(Keep keep) {
  keep_ = std::move(keep);
  for (Entry& entry : pictures_) {
    std::optional<DecodedImage> image;
    if (!entry.file) {
      if (const ContentEntry* stored = store_.FindExact(entry.name)) image = DecodePicture(stored->bytes);
    } else if (VersionOf(entry.name) == entry.file) {
      image = DecodePictureFile(entry.name);
    }
    entry.image = Kept(image ? std::move(*image) : std::move(entry.image));
  }
}

void ImageCollection::ForgetFailures() {
  failedPaths_.clear();
  failedNames_.clear();
  failedFiles_.clear();
}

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

int ImageCollection::IndexOfName(const std::wstring& name) const {
  const auto known = indexOfName_.find(name);
  return known == indexOfName_.end() ? -1 : known->second;
}

int ImageCollection::LoadImageFromVFSToCollection(std::wstring_view AFileName) {
  const ContentEntry* entry = store_.Find(AFileName);
  if (!entry || entry->kind != ContentKind::Binary) return -1;
  // One entry asked for by several names ("/icons/a.png", "ICONS/A.PNG") is
  // decoded and kept once, under the name the store gives it.
  if (int known = IndexOfName(entry->name); known >= 0) return known;
  if (failedNames_.contains(entry->name)) return -1;
  std::optional<DecodedImage> image = DecodePicture(entry->bytes);
  if (!image) {
    failedNames_.insert(entry->name);
    return -1;
  }
  return Add(entry->name, std::move(*image));
}

// A file of the folder by its identity: "icon.png", "ICON.png" and "icon.png."
// are one file, read and decoded once, or refused once, for as long as its
// size and times stay as they were.
int ImageCollection::LoadFile(const std::filesystem::path& file) {
  const std::optional<FileVersion> version = VersionOf(file);
  if (!version || failedFiles_.contains(*version)) return -1;
  if (auto known = indexOfFile_.find(*version); known != indexOfFile_.end()) return known->second;
  std::optional<DecodedImage> image = DecodePictureFile(file);
  if (!image) {
    failedFiles_.insert(*version);
    return -1;
  }
  const int index = Add(file.wstring(), std::move(*image), version);
  indexOfFile_.emplace(*version, index);
  return index;
}

int ImageCollection::LoadImageIntoCollection(std::wstring_view ImagePath) {
  if (ImagePath.empty()) return -1;
  std::wstring asked(ImagePath);
  if (auto known = indexOfPath_.find(asked); known != indexOfPath_.end()) return known->second;
  if (failedPaths_.contains(asked)) return -1;
  int index = -1;
  std::wstring resolved = ResolveImagePath(ImagePath);
  if (ImageExistsInVFS(resolved)) {
    index = LoadImageFromVFSToCollection(resolved);
    if (index >= 0) indexOfPath_.emplace(asked, index);
  } else if (std::filesystem::path file = FileInsideFolder(resolved); !file.empty()) {
    // A file is looked at each time: the page may have written another there.
    index = LoadFile(file);
  }
  if (index < 0) failedPaths_.insert(std::move(asked));
  return index;
}

}  // namespace qh
