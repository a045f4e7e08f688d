#pragma once
#include <objidl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/com_ptr.h"

namespace qh {

class ContentStore;

using ContentStream = ComPtr<IStream>;

// What the host answers to one "file:///" request of the browser; the engine
// handler hands these four parts to the response it makes.
struct ResourceAnswer {
  int StatusCode = 0;
  std::wstring ReasonPhrase;
  std::wstring Headers;   // one line without a line end; empty for 404 and 500
  ContentStream Content;  // the body, at position 0; none for 404 and 500
};

// The main window's answer: from the store, else from the disk (a relative path
// counts from exeFolder; network paths are never touched), else 404; 404 too
// for a file address that names a host. Nothing for any other address that is
// not "file:///": the browser then goes on by itself.
std::optional<ResourceAnswer> AnswerMainWindowRequest(std::wstring_view uri, const ContentStore& store,
                                                      const std::filesystem::path& exeFolder);

// The store name a "file:///" address asks for, read as the answers read it:
// the query and a final "/" gone, a leading "index.html/" dropped, escapes
// decoded. Nothing for any other address.
std::optional<std::wstring> StoreNameOfAddress(std::wstring_view uri);

// A pop-up window's answer: from the main window's store only, 500 when there
// is no main window, and no debug lines of its own but the one of a refused
// file address that names a host (404).
std::optional<ResourceAnswer> AnswerPopupRequest(std::wstring_view uri, const ContentStore* mainStore);

}  // namespace qh
