#pragma once
#include "bridge/operation_rows.h"

// One object per namespace file, each defined in its own file of this folder.
namespace qh::bridge {

extern const NamespaceFile kDialogsNamespace;
extern const NamespaceFile kFilesLocalNamespace;
extern const NamespaceFile kFilesDownloadsNamespace;
extern const NamespaceFile kDirectoryNamespace;
extern const NamespaceFile kShellClipboardSystemNamespace;
extern const NamespaceFile kWindowNamespace;
extern const NamespaceFile kVariablesNamespace;
extern const NamespaceFile kRegistryNamespace;
extern const NamespaceFile kMenusNamespace;
extern const NamespaceFile kAppNamespace;
extern const NamespaceFile kBrowserNamespace;
extern const NamespaceFile kStylesNamespace;
extern const NamespaceFile kHotkeyNamespace;
extern const NamespaceFile kStorageNamespace;

}  // namespace qh::bridge
