#pragma once
#include <string>
#include <unordered_map>

namespace qh::bridge {

class BridgeCall;

// The page's named texts, held by the main form for the life of the program.
using VariableTable = std::unordered_map<std::wstring, std::wstring>;

// The table the variables operations act on: the main form's.
VariableTable& VariablesOf(const BridgeCall& call);

// Tests only: while it lives, the variables operations act on `table`.
class ScopedVariableTable {
public:
  explicit ScopedVariableTable(VariableTable& table);
  ~ScopedVariableTable();
  ScopedVariableTable(const ScopedVariableTable&) = delete;
  ScopedVariableTable& operator=(const ScopedVariableTable&) = delete;

private:
  VariableTable* previous_;
};

}  // namespace qh::bridge
