#pragma once
#include <string>
#include <string_view>

namespace qh {

inline constexpr std::wstring_view kNotAvailable = L"Not Available";
inline constexpr std::wstring_view kWmiErrorPrefix = L"Error: ";

// The property of the first instance of a class in root\CIMV2, as text: "Not
// Available" when there is no instance or the value is null, "Error: " and the
// message when WMI fails. Raises nothing. The caller's thread must have COM.
std::wstring ReadWmiValue(std::wstring_view wmiClass, std::wstring_view wmiProperty);

}  // namespace qh
