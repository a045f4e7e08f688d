/*
 * Maps a TWV2EditingCommand to its name by indexing a string table built from the same X-macro
 * list as the enumeration.
 */
#include "browser/component/editing_commands.h"

#include <array>

namespace qh {
namespace {

constexpr std::array kEditingCommandNames = {
#define QH_EDITING_COMMAND_NAME(name) L## #name,
    QH_EDITING_COMMANDS(QH_EDITING_COMMAND_NAME)
#undef QH_EDITING_COMMAND_NAME
};

}  // namespace

wvstring EditingCommandName(TWV2EditingCommand aCommand) {
  size_t index = static_cast<size_t>(aCommand);
  return index < kEditingCommandNames.size() ? wvstring(kEditingCommandNames[index]) : wvstring();
}

}  // namespace qh
