/*
 * Gives failures their message in both wide and UTF-8 form, and turns whatever exception is being
 * handled into wide text for a log line.
 */
#include "common/failure.h"

#include "common/text.h"

namespace qh {

// utf8_ is built from message_, so message_ must stay declared before it.
Failure::Failure(std::wstring message) : message_(std::move(message)), utf8_(WideToUtf8(message_)) {}

std::wstring DescribeCurrentException() noexcept {
  try {
    try {
      // Rethrows the exception in flight so that the catches below can sort it by type.
      throw;
    } catch (const Failure& failure) {
      return failure.message();
    } catch (const std::exception& error) {
      return Utf8ToWide(error.what());
    } catch (const wchar_t* text) {
      return text ? text : L"unknown exception";
    } catch (const std::wstring& text) {
      return text;
    } catch (const char* text) {
      return text ? Utf8ToWide(text) : L"unknown exception";
    } catch (const std::string& text) {
      return Utf8ToWide(text);
    } catch (...) {
      return L"unknown exception";
    }
  } catch (...) {
    // Composing the text itself failed (no memory left).
    return {};
  }
}

}  // namespace qh
