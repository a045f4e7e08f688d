#pragma once
// The record file: one JSON object per line for every thing the host did, so a
// test outside the process can follow a whole packaged program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh::standin {

std::string Sha256Hex(std::string_view bytes);

// Builds one JSON object; Write appends it as a line to the file that
// QUILLHAVEN_STANDIN_RECORD names (nothing happens when it names none).
class RecordLine {
public:
  explicit RecordLine(std::string_view event);
  RecordLine& Add(std::string_view name, std::wstring_view text);
  RecordLine& Add(std::string_view name, const wchar_t* text) { return Add(name, std::wstring_view(text)); }
  RecordLine& Add(std::string_view name, int64_t number);
  RecordLine& Add(std::string_view name, bool value);
  void Write();

private:
  std::vector<std::string> members_;
};

}  // namespace qh::standin
