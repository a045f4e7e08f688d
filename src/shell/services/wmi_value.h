#pragma once
#include <wbemcli.h>

#include <mutex>
#include <string>
#include <string_view>

#include "common/com_ptr.h"

namespace qh {

inline constexpr std::wstring_view kNotAvailable = L"Not Available";
inline constexpr std::wstring_view kWmiErrorPrefix = L"Error: ";

// The property of the first instance of a class in root\CIMV2, as text: "Not
// Available" when there is no instance or the value is null, "Error: " and the
// message when WMI fails. Raises nothing. The caller's thread must have COM.
std::wstring ReadWmiValue(std::wstring_view wmiClass, std::wstring_view wmiProperty);

// One connection to root\CIMV2 that the reads of one request share, made by
// the first of them (a connection costs far more than a query). Reads may come
// from several threads of the multithreaded apartment, one after another; a
// read that comes while an earlier one is still connecting (one given up on as
// stalled) fails at once rather than wait behind it. Read answers as
// ReadWmiValue does.
class WmiConnection {
public:
  std::wstring Read(std::wstring_view wmiClass, std::wstring_view wmiProperty);

private:
  enum class State { NotYet, Connecting, Ready, Failed };
  ComPtr<IWbemServices> Services();

  std::mutex lock_;
  State state_ = State::NotYet;
  ComPtr<IWbemServices> services_;
  HRESULT failure_ = S_OK;
};

}  // namespace qh
