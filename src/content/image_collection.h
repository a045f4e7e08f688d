#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/decoded_image.h"

namespace qh {

class ContentStore;

// The largest picture file read from the executable's folder, the most a page
// may read of a file: a page names the file, and the window waits for it.
inline constexpr uint64_t kLongestPictureFile = uint64_t{64} << 20;

// The named pictures the window's own menus draw their icons from, found in the
// content store (binary entries only) or in the executable's folder, decoded
// once and kept for the life of the main window.
class ImageCollection {
public:
  ImageCollection(const ContentStore& store, std::filesystem::path exeFolder);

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
  // cannot be had (then it is tried again next time).
  int LoadImageIntoCollection(std::wstring_view ImagePath);

  int Count() const { return static_cast<int>(pictures_.size()); }
  const std::wstring& Name(int index) const { return pictures_[index].first; }
  const DecodedImage& Image(int index) const { return pictures_[index].second; }

private:
  std::wstring StoreNameOf(std::wstring_view ImagePath) const;
  std::filesystem::path FileInsideFolder(std::wstring_view ImagePath) const;
  int IndexOfName(std::wstring_view name) const;

  const ContentStore& store_;
  std::filesystem::path exeFolder_;
  std::vector<std::pair<std::wstring, DecodedImage>> pictures_;
  std::unordered_map<std::wstring, int> indexOfPath_;  // the path asked for -> index
};

}  // namespace qh
