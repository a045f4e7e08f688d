#pragma once
#include <windows.h>

#include <cstring>

namespace qh::test {

// Points this program's import of one system function elsewhere for as long as
// it lives, to watch a call that leaves no other trace (a flush, say). The code
// under test is linked into the test program, so its calls go through this
// program's import table. A replacement that calls on to the original is given
// `keepOriginal`, which holds it before the first call can come: one from
// another thread may come at once, so the original is offered no other way.
class ScopedImportPatch {
public:
  ScopedImportPatch(const char* dll, const char* function, void* replacement, void** keepOriginal = nullptr) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imports.VirtualAddress && descriptor->Name; ++descriptor) {
      if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
        slot_ = reinterpret_cast<void**>(&slots->u1.Function);
        original_ = *slot_;
        if (keepOriginal) *keepOriginal = original_;
        Put(replacement);
        return;
      }
    }
  }
  ~ScopedImportPatch() {
    if (slot_) Put(original_);
  }
  ScopedImportPatch(const ScopedImportPatch&) = delete;
  ScopedImportPatch& operator=(const ScopedImportPatch&) = delete;

  bool patched() const { return slot_ != nullptr; }

private:
  void Put(void* address) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
    *slot_ = address;
    VirtualProtect(slot_, sizeof(void*), old, &old);
  }

  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace qh::test
