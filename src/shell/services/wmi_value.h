#pragma once
#include <wbemcli.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "common/com_ptr.h"

namespace qh {

inline constexpr std::wstring_view kNotAvailable = L"Not Available";
inline constexpr std::wstring_view kWmiErrorPrefix = L"Error: ";

// One connection to root\CIMV2 that the reads of one request share, made by
// the first of them (a connection costs far more than a query). Reads may come
// from several threads of the multithreaded apartment, one after another; a
// read that comes while an earlier one is still connecting (one given up on as
// stalled) fails at once rather than wait behind it. The caller's thread must
// have COM.
class WmiConnection {
public:
  // The property of the first instance of a class in root\CIMV2, as text: "Not
  // Available" when there is no instance or the value is null, "Error: " and the
  // message when WMI fails. Raises nothing. The query's rows are waited for
  // until `deadline` at most; the calls before them (the connection, the class
  // lookup) have no time-out of their own, so the caller bounds the whole read.
  std::wstring Read(std::wstring_view wmiClass, std::wstring_view wmiProperty,
                    std::chrono::steady_clock::time_point deadline);

private:
  enum class State { NotYet, Connecting, Ready, Failed };
  ComPtr<IWbemServices> Services();

  std::mutex lock_;
  State state_ = State::NotYet;
  ComPtr<IWbemServices> services_;
  HRESULT failure_ = S_OK;
};

}  // namespace qh
