/*
 * Turns a launch result code into a message using one table whose rows hold a text for running a
 * file and one for showing it in Explorer. A code with no row, or an empty text in the chosen
 * column, gets a generic message carrying the number.
 */
#include "shell/services/launch_failure_text.h"

#include <string_view>

namespace qh {
namespace {

// An empty text: that code has no text of its own in that column.
struct LaunchFailureRow {
  // Compared exactly with the code passed in, so codes between the rows, such as 4, have no row.
  INT_PTR code;
  std::wstring_view execute;
  std::wstring_view showInExplorer;
};

constexpr LaunchFailureRow kRows[] = {
    {0, L"The system is out of memory or resources", L"The system is out of memory or resources"},
    {2, L"The specified file was not found", L"Windows Explorer was not found"},
    {3, L"The specified path was not found", L"The specified path was not found"},
    {5, L"Access to the file is denied", L"Access to the path is denied"},
    {8, L"There was not enough memory to complete the operation", L"Not enough memory to complete the operation"},
    {11, L"The executable file is invalid or corrupt", L"Windows Explorer executable is invalid or corrupt"},
    {26, L"A sharing violation occurred", L"A sharing violation occurred"},
    {27, L"The file name association is incomplete or invalid", L"File association is incomplete or invalid"},
    {28, L"The DDE transaction could not be completed due to timeout", L"The DDE transaction timed out"},
    {29, L"The DDE transaction failed", L"The DDE transaction failed"},
    {30, L"The DDE transaction could not be completed", L"The DDE transaction could not be completed"},
    {31, L"There is no application associated with the given file name extension", L""},
    {32, L"The specified DLL was not found", L"Required DLL was not found"},
};

// The column is picked by member pointer, so both texts share one linear search. A code not in the
// table gives an empty view.
std::wstring_view Lookup(INT_PTR code, std::wstring_view LaunchFailureRow::*column) {
  for (const LaunchFailureRow& row : kRows)
    if (row.code == code) return row.*column;
  return {};
}

}  // namespace

std::wstring ExecuteFailureText(INT_PTR code) {
  std::wstring_view text = Lookup(code, &LaunchFailureRow::execute);
  return text.empty() ? L"Unknown error occurred (code: " + std::to_wstring(code) + L")" : std::wstring(text);
}

std::wstring ShowInExplorerFailureText(INT_PTR code) {
  std::wstring_view text = Lookup(code, &LaunchFailureRow::showInExplorer);
  // Code 31 shows the empty-column case: ExecuteFailureText gives its own text, while this returns
  // "Failed to show in Explorer (code: 31)".
  return text.empty() ? L"Failed to show in Explorer (code: " + std::to_wstring(code) + L")" : std::wstring(text);
}

}  // namespace qh
