#include "shell/form/namespaces/namespace_list.h"

#include "shell/form/namespaces/namespace_files.h"
#include "shell/form/namespaces/pair_commands.h"

namespace qh::bridge {
namespace {

// The one list of namespace files. Its order is the order of the page script
// within each section; dispatch does not depend on it, since every request type
// and command text is registered once.
constexpr const NamespaceFile* kFiles[] = {
    &kDialogsNamespace,   &kFilesLocalNamespace, &kFilesDownloadsNamespace, &kDirectoryNamespace,
    &kShellClipboardSystemNamespace, &kWindowNamespace, &kVariablesNamespace, &kRegistryNamespace,
    &kMenusNamespace,     &kAppNamespace,        &kBrowserNamespace,        &kStylesNamespace,
    &kHotkeyNamespace,    &kStorageNamespace,
};

}  // namespace

std::span<const NamespaceFile* const> NamespaceFiles() { return kFiles; }

BridgeTables MainBridgeTables() { return {kFiles, PairCommands()}; }

}  // namespace qh::bridge
