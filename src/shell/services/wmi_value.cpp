/*
 * Turns one WMI property into text. WmiConnection::Read takes the shared IWbemServices from
 * Services, which connects on first use. Query then checks that the class exists, runs a
 * forward-only WQL SELECT and takes only the first row through FirstRow, whose wait ends at the
 * deadline; the value is converted to a BSTR. AsText catches the WmiError or std::exception raised
 * anywhere on that path and turns it into "Error: " and a message, which MessageOf builds from
 * kWmiCodeTexts or the system's text.
 */
#include "shell/services/wmi_value.h"

#include <windows.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "common/com_ptr.h"
#include "common/system_error.h"
#include "common/text.h"

namespace qh {
namespace {

// Carries a failed HRESULT out of nested calls up to AsText; Check throws it for any FAILED
// result.
class WmiError {
public:
  explicit WmiError(HRESULT code) : code_(code) {}
  HRESULT code() const { return code_; }

private:
  HRESULT code_;
};

void Check(HRESULT result) {
  if (FAILED(result)) throw WmiError(result);
}

class Bstr {
public:
  explicit Bstr(std::wstring_view text)
      : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!text_) throw std::bad_alloc();
  }
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

private:
  BSTR text_;
};

class Variant {
public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }

private:
  VARIANT value_;
};

// WMI's own codes (0x8004xxxx) have no system text: the common ones get WMI's
// short descriptions, any other the code alone.
struct WmiCodeText {
  uint32_t code;
  std::wstring_view text;
};
constexpr WmiCodeText kWmiCodeTexts[] = {
    {WBEM_E_FAILED, L"Generic failure"},
    {WBEM_E_NOT_FOUND, L"Not found"},
    {WBEM_E_ACCESS_DENIED, L"Access denied"},
    {WBEM_E_INVALID_PARAMETER, L"Invalid parameter"},
    {WBEM_E_INVALID_CLASS, L"Invalid class"},
    {WBEM_E_INVALID_QUERY, L"Invalid query"},
    {WBEM_E_PROVIDER_LOAD_FAILURE, L"Provider load failure"},
    {WBEM_E_TIMED_OUT, L"Timed out"},
};

std::wstring MessageOf(HRESULT code) {
  // Every message ends with the code as eight hex digits in parentheses, after the table's short
  // text, the system text or the generic fallback.
  std::wstring hex = L" (0x" + Hex8(static_cast<uint32_t>(code)) + L")";
  for (const WmiCodeText& known : kWmiCodeTexts)
    if (known.code == static_cast<uint32_t>(code)) return std::wstring(known.text) + hex;
  std::wstring text = SystemErrorText(static_cast<DWORD>(code));
  while (!text.empty() && text.back() == L'.') text.pop_back();
  return (text.empty() ? L"WMI call failed" : text) + hex;
}

ComPtr<IWbemServices> Connect() {
  ComPtr<IWbemLocator> locator;
  Check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                         locator.put_void()));
  ComPtr<IWbemServices> services;
  Check(locator->ConnectServer(Bstr(L"root\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                               services.put()));
  // What the scripting locator does for its callers: act as the user.
  CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  return services;
}

// The first row, waited for until `deadline` at most: a provider that never
// hands its row over would otherwise hold the reading thread for good. A row
// that is ready is still taken once the deadline has passed.
ComPtr<IWbemClassObject> FirstRow(IEnumWbemClassObject& rows, std::chrono::steady_clock::time_point deadline) {
  ComPtr<IWbemClassObject> first;
  for (;;) {
    // Milliseconds left are rounded up, so a deadline 0.3 ms away still waits 1 ms and not 0; the
    // clamp fits Next's LONG time-out, and a passed deadline gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const LONG wait = static_cast<LONG>(std::clamp<long long>(left.count(), 0, LONG_MAX));
    ULONG count = 0;
    const HRESULT result = rows.Next(wait, 1, first.put(), &count);
    // Only WBEM_S_TIMEDOUT loops. A timed-out wait of 0 throws Timed out, so a row that is already
    // ready is still taken once, even past the deadline.
    if (result != WBEM_S_TIMEDOUT) {
      Check(result);
      if (count == 0) first = nullptr;
      return first;
    }
    if (wait == 0) throw WmiError(static_cast<HRESULT>(WBEM_E_TIMED_OUT));
  }
}

std::wstring Query(IWbemServices& services, std::wstring_view wmiClass, std::wstring_view wmiProperty,
                   std::chrono::steady_clock::time_point deadline) {
  // A query of a class that does not exist fails on some systems and answers
  // no rows on others; asking for the class first makes it fail everywhere.
  ComPtr<IWbemClassObject> definition;
  // Any failure of the lookup is reported as an invalid class, whatever its own code.
  if (FAILED(services.GetObject(Bstr(wmiClass), 0, nullptr, definition.put(), nullptr)))
    throw WmiError(static_cast<HRESULT>(WBEM_E_INVALID_CLASS));
  std::wstring query = L"SELECT " + std::wstring(wmiProperty) + L" FROM " + std::wstring(wmiClass);
  ComPtr<IEnumWbemClassObject> rows;
  // Return-immediately lets the call come back before rows exist, so the wait happens in FirstRow,
  // where the deadline bounds it.
  Check(services.ExecQuery(Bstr(L"WQL"), Bstr(query), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                           nullptr, rows.put()));
  const ComPtr<IWbemClassObject> first = FirstRow(*rows.get(), deadline);
  if (!first) return std::wstring(kNotAvailable);
  Variant value;
  std::wstring name(wmiProperty);
  Check(first->Get(name.c_str(), 0, value.get(), nullptr, nullptr));
  if (V_VT(value.get()) == VT_NULL || V_VT(value.get()) == VT_EMPTY) return std::wstring(kNotAvailable);
  // Converts in place, so numbers and other types become text; a type that cannot convert fails
  // through Check.
  Check(VariantChangeType(value.get(), value.get(), 0, VT_BSTR));
  BSTR text = V_BSTR(value.get());
  return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

template <class Read>
std::wstring AsText(Read&& read) {
  try {
    return read();
  } catch (const WmiError& error) {
    return std::wstring(kWmiErrorPrefix) + MessageOf(error.code());
  } catch (const std::exception& error) {
    return std::wstring(kWmiErrorPrefix) + Utf8ToWide(error.what());
  }
}

}  // namespace

ComPtr<IWbemServices> WmiConnection::Services() {
  {
    std::lock_guard<std::mutex> held(lock_);
    // Connect runs outside the lock. A read arriving meanwhile gets Timed out at once instead of
    // queueing, and after a failure every later read gets the same code with no new attempt.
    switch (state_) {
      case State::Ready: return services_;
      case State::Failed: throw WmiError(failure_);
      case State::Connecting: throw WmiError(static_cast<HRESULT>(WBEM_E_TIMED_OUT));
      case State::NotYet: state_ = State::Connecting; break;
    }
  }
  // A throw that is not a WmiError, such as bad_alloc, is recorded as the generic WBEM_E_FAILED.
  HRESULT failure = WBEM_E_FAILED;
  try {
    ComPtr<IWbemServices> services = Connect();
    std::lock_guard<std::mutex> held(lock_);
    services_ = services;
    state_ = State::Ready;
    return services;
  } catch (const WmiError& error) {
    failure = error.code();
  } catch (...) {
  }
  std::lock_guard<std::mutex> held(lock_);
  state_ = State::Failed;
  failure_ = failure;
  throw WmiError(failure);
}

std::wstring WmiConnection::Read(std::wstring_view wmiClass, std::wstring_view wmiProperty,
                                 std::chrono::steady_clock::time_point deadline) {
  // Services is called inside the lambda, so its throws also come out as error text.
  return AsText([&] { return Query(*Services().get(), wmiClass, wmiProperty, deadline); });
}

}  // namespace qh
