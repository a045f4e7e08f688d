#pragma once
#include <string>
#include <string_view>

namespace qh {

class ContentStore;

// Which documents are the application's own pages: the only ones the bridge
// answers, whose permission requests the window grants, and that hear the
// host's own events. Every other document the browser may show (a page on
// disk, a web site reached by a link, about:, data:) is a stranger.
class PageTrust {
public:
  // `store`: the window's content store (none: no file page is trusted);
  // `homePage`: the project's home page, whose origin is trusted when it is a
  // web address.
  PageTrust(const ContentStore* store, std::wstring_view homePage);

  // A "file:///" address whose store name (read as the resource answers read
  // it, the fragment aside) names an entry of the store exactly, never through
  // the lookup's partial-name fallback; or a document of the home page's origin.
  bool Trusts(std::wstring_view document) const;

  // A permission request names the document that asks, or only its origin
  // ("file:///" for any file page): such a bare origin is trusted when the
  // document shown is.
  bool TrustsRequester(std::wstring_view requester, std::wstring_view document) const;

private:
  bool IsStorePage(std::wstring_view document) const;

  const ContentStore* store_;
  std::wstring homeOrigin_;
};

// "scheme://host:port" of an http, https or ftp address: scheme and host in
// lower case, the scheme's default port written out. Empty for anything else.
std::wstring WebOrigin(std::wstring_view address);

}  // namespace qh
