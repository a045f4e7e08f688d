/*
 * Builds the window.web script from the list of namespace files.
 */
#include "shell/form/namespaces/web_api_script.h"

#include "shell/form/namespaces/namespace_list.h"
#include "bridge/script_generator.h"

namespace qh::bridge {

std::wstring GenerateWebAPIJavaScript() { return GenerateScript(NamespaceFiles()); }

}  // namespace qh::bridge
