/*
 * Builds texts that answer the page's questions about the application: the argument list as one
 * string of escaped parts split by bars, the about box's fields as an object literal read field by
 * field through a table of member pointers, and the user's language, read from the registry only
 * when the project offers every language.
 */
#include "shell/form/namespaces/app_values.h"

#include <string_view>

#include "bridge/escaping.h"
#include "common/text.h"
#include "startup/project_record.h"
#include "startup/user_registry.h"

namespace qh::bridge {
namespace {

struct AboutMember {
  std::wstring_view key;
  std::wstring TProjectItem::*field;
};

// Each row pairs a member name of the page's object with the record field it is read from. The
// literal lists them in row order, each value quoted with carriage returns dropped.
constexpr AboutMember kAboutMembers[] = {
    {L"appTitle", &TProjectItem::FAppTitle},
    {L"version", &TProjectItem::FVersion},
    {L"author", &TProjectItem::FAuthor},
    {L"company", &TProjectItem::FCompany},
    {L"copyright", &TProjectItem::FCopyright},
    {L"description", &TProjectItem::FDescription},
    {L"website", &TProjectItem::FWebsite},
    {L"email", &TProjectItem::FEmail},
    {L"aboutBackImg", &TProjectItem::FAboutBackImg},
    {L"aboutBrandImage", &TProjectItem::FAboutBrandImage},
    {L"aboutThanksImage", &TProjectItem::FAboutThanksImage},
    {L"appCompileTime", &TProjectItem::FAppCompileTime},
};

}  // namespace

std::wstring JoinedArguments(std::span<const std::wstring> arguments) {
  std::wstring joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) joined += L'|';
    joined += Escape(arguments[i]);
  }
  return joined;
}

std::wstring AboutInfoText(const TProjectItem& record) {
  std::wstring text = L"{";
  for (const AboutMember& member : kAboutMembers) {
    // Until the first member is added the text is just "{", of size 1, so a comma goes before
    // every member but the first.
    if (text.size() > 1) text += L',';
    text += L"\"" + std::wstring(member.key) + L"\":" + Quoted(record.*member.field, Escaping::CarriageReturnDropping);
  }
  return text + L"}";
}

std::wstring UserLanguageName(const TProjectItem& record, const std::wstring& settingsKey) {
  if (!EqualsIgnoreAsciiCase(record.FAllLanguages, L"True")) return record.FTargetLanguage;
  return RegReadString(settingsKey + L"\\Settings", L"UserLanguage", record.FTargetLanguage);
}

}  // namespace qh::bridge
