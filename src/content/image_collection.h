#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/decoded_image.h"
#include "common/file_identity.h"

namespace qh {

class ContentStore;

// The largest picture file read from the executable's folder, the most a page
// may read of a file: a page names the file, and the window waits for it.
inline constexpr uint64_t kLongestPictureFile = uint64_t{64} << 20;

// The named pictures the window's own menus draw their icons from, found in the
// content store (binary entries only) or in the executable's folder, decoded
// once and kept for the life of the main window as the menus show them: the
// first frame, made as small as `keep` makes it. A file of the folder is known
// by its identity, whatever spelling names it, and only while its size and
// times are those it was read with: a file written anew, or another made where
// a deleted one was, is read again. A picture that cannot be had is not asked
// for again until ForgetFailures.
class ImageCollection {
public:
  using Keep = std::function<DecodedImage(DecodedImage)>;
  ImageCollection(const ContentStore& store, std::filesystem::path exeFolder, Keep keep = {});

  // Whether a binary entry answers to the path as given, with "/" turned into
  // "\", or without a leading "/".
  bool ImageExistsInVFS(std::wstring_view ImagePath) const;
  // The store name of the picture, else the path of a file inside the
  // executable's folder, else ImagePath unchanged.
  std::wstring ResolveImagePath(std::wstring_view ImagePath) const;
  // Registers the store picture AFileName under the store's name for it, once
  // whatever name it is asked by; its index, or -1.
  int LoadImageFromVFSToCollection(std::wstring_view AFileName);
  // The index of the picture for ImagePath, registered on first use; -1 when it
  // cannot be had (then it is tried again after ForgetFailures).
  int LoadImageIntoCollection(std::wstring_view ImagePath);
  // A request of the page starts: the names and files that failed before are
  // tried again, once, since the page may have put them there meanwhile.
  void ForgetFailures();
  // Every picture kept anew as `keep` makes it, at the same index: each taken
  // again from its entry or its file, or, when the file is gone or changed
  // since, from what was kept of it.
  void KeepAs(Keep keep);

  int Count() const { return static_cast<int>(pictures_.size()); }
  const std::wstring& Name(int index) const { return pictures_[index].name; }
  const DecodedImage& Image(int index) const { return pictures_[index].image; }

private:
  std::wstring StoreNameOf(std::wstring_view ImagePath) const;
  std::filesystem::path FileInsideFolder(std::wstring_view ImagePath) const;
  int IndexOfName(const std::wstring& name) const;
  int LoadFile(const std::filesystem::path& file);
  // The first frame as `keep_` makes it.
  DecodedImage Kept(DecodedImage image) const;
  int Add(std::wstring name, DecodedImage image, std::optional<FileVersion> file = std::nullopt);

  struct Entry {
    std::wstring name;  // the store's name, or the file's path
    DecodedImage image;
    std::optional<FileVersion> file;  // as it was read, for a file of the folder
  };

  const ContentStore& store_;
  std::filesystem::path exeFolder_;
  Keep keep_;
  std::vector<Entry> pictures_;
  // The path asked for -> index, for store entries: their bytes never change.
  std::unordered_map<std::wstring, int> indexOfPath_;
  std::unordered_map<std::wstring, int> indexOfName_;  // the name kept -> index
  std::map<FileVersion, int> indexOfFile_;
  // What failed since ForgetFailures: paths as asked, store names, files.
  std::set<std::wstring> failedPaths_, failedNames_;
  std::set<FileVersion> failedFiles_;
};

}  // namespace qh
