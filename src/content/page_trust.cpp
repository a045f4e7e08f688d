#include "content/page_trust.h"

#include <algorithm>
#include <optional>

#include "common/file_url.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/resource_answer.h"

namespace qh {
namespace {

struct WebScheme {
  std::wstring_view name;
  unsigned defaultPort;
};
// The only schemes WebOrigin accepts; the port here is written out when the address names none.
constexpr WebScheme kWebSchemes[] = {{L"http", 80}, {L"https", 443}, {L"ftp", 21}};

std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  return lower;
}

std::optional<unsigned> PortNumber(std::wstring_view text) {
  // Only one to five plain digits pass, so signs, spaces and "" are refused before the value is
  // built; "99999" still needs the check below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of(L"0123456789") != text.npos) return std::nullopt;
  unsigned port = 0;
  for (wchar_t digit : text) port = port * 10 + static_cast<unsigned>(digit - L'0');
  if (port > 65535) return std::nullopt;
  return port;
}

// A drive letter or a host in front of the path: a file beside the
// application, never one of its own pages.
bool NamesAPlaceOnDisk(std::wstring_view name) {
  return name.starts_with(L'/') || name.starts_with(L'\\') || (name.size() >= 2 && name[1] == L':');
}

}  // namespace

std::wstring WebOrigin(std::wstring_view address) {
  const size_t separator = address.find(L"://");
  if (separator == address.npos) return {};
  const std::wstring scheme = Lower(address.substr(0, separator));
  const auto known = std::find_if(std::begin(kWebSchemes), std::end(kWebSchemes),
                                  [&](const WebScheme& row) { return row.name == scheme; });
  if (known == std::end(kWebSchemes)) return {};
  std::wstring_view authority = address.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of(L"/?#\\"));
  if (const size_t at = authority.rfind(L'@'); at != authority.npos) authority.remove_prefix(at + 1);
  std::wstring_view host = authority;
  std::wstring_view port;
  const size_t bracket = authority.rfind(L']');
  const size_t colon = authority.rfind(L':');
  // A colon counts as the port separator only after the last ']', so "[::1]" keeps its colons
  // while "[::1]:8080" gives port 8080.
  if (colon != authority.npos && (bracket == authority.npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return {};
  unsigned number = known->defaultPort;
  if (!port.empty()) {
    const std::optional<unsigned> given = PortNumber(port);
    // An unreadable port gives an empty origin, which never equals a non-empty home origin.
    if (!given) return {};
    number = *given;
  }
  return scheme + L"://" + Lower(host) + L":" + std::to_wstring(number);
}

PageTrust::PageTrust(const ContentStore* store, std::wstring_view homePage)
    : store_(store), homeOrigin_(IsWebUrl(homePage) ? WebOrigin(homePage) : std::wstring()) {}

bool PageTrust::IsStorePage(std::wstring_view document) const {
  if (!store_) return false;
  // The browser never asks for the fragment; the rest is read as its request.
  const std::optional<std::wstring> name = StoreNameOfAddress(document.substr(0, document.find(L'#')));
  if (!name || name->empty() || NamesAPlaceOnDisk(*name)) return false;
  // An entry is tried under the name as read and again with backslashes, both by exact lookup
  // only.
  return store_->FindExact(*name) || store_->FindExact(WithBackslashes(*name));
}

bool PageTrust::Trusts(std::wstring_view document) const {
  if (IsStorePage(document)) return true;
  if (homeOrigin_.empty()) return false;
  // A blob of the home page's own making has the home page's origin.
  if (document.starts_with(L"blob:")) document.remove_prefix(5);
  return WebOrigin(document) == homeOrigin_;
}

bool PageTrust::TrustsRequester(std::wstring_view requester, std::wstring_view document) const {
  if (Trusts(requester)) return true;
  const bool bareFileOrigin = requester == L"file:///" || requester == L"file://";
  return bareFileOrigin && document.starts_with(L"file:///") && Trusts(document);
}

}  // namespace qh
