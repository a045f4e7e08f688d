#pragma once
#include <span>
#include <string>

namespace qh {
class TProjectItem;
}

// What the app namespace answers about the application, without the main form.
namespace qh::bridge {

// The arguments, the executable's path first, each escaped as a string and
// joined with "|": the page splits the text at every bar again.
std::wstring JoinedArguments(std::span<const std::wstring> arguments);

// The about box's texts as an object literal, in the page's member order.
std::wstring AboutInfoText(const TProjectItem& record);

// The user's stored language when the project offers every language, else (and
// when nothing is stored under `settingsKey`) the project's own.
std::wstring UserLanguageName(const TProjectItem& record, const std::wstring& settingsKey);

}  // namespace qh::bridge
