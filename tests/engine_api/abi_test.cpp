// The engine's interface declarations against the engine's published tables
// (src/engine_api/abi/*.tsv), so that no edit can drift from what an
// installed engine expects.
//
// The layout is read from the compiled declarations, not from their text: a
// pointer to a virtual member holds, under the compiler's C++ ABI, the byte
// offset of its vtable slot plus one. So every slot the table names is looked
// up by member name on the interface itself (get_X for a property X, put_X for
// SetX, else the name as it is) and its slot index compared with the table's
// position; a probe class deriving from the interface tells how many slots the
// interface has in all, which catches slots the engine does not have. The
// list of names comes from the table at build time (generate.py cases), so the
// test needs no copy of it by hand.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine_api/engine_api.h"
#include "engine_abi_cases.inc"

namespace {

constexpr int kNotDeclared = -1;
constexpr int kInherited = -2;
constexpr int kNotVirtual = -3;

template <class Member>
int VtableIndex(Member member) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  const auto representation = std::bit_cast<Representation>(member);
  if ((representation.pointer & 1) == 0 || representation.adjustment != 0) return kNotVirtual;
  return static_cast<int>((representation.pointer - 1) / sizeof(void*));
}

// The slot of `member` when `Interface` itself declares it.
template <class Interface, class Owner, class Result, class... Arguments>
int SlotIn(Result (Owner::*member)(Arguments...)) {
  if constexpr (!std::is_same_v<Owner, Interface>) {
    return kInherited;
  } else {
    return VtableIndex(member);
  }
}

template <class Interface>
struct NextSlotProbe : Interface {
  virtual void NextSlot() = 0;
};

template <class Interface>
int SlotCount() {
  return VtableIndex(&NextSlotProbe<Interface>::NextSlot);
}

template <class T>
concept Complete = requires { sizeof(T); };

struct SlotFound {
  const char* name;
  int index;
};

struct Declaration {
  bool declared = false;
  IID iid{};
  bool derivesFromBase = false;
  int baseSlots = 0;
  int slots = 0;
  std::vector<SlotFound> ownSlots;
};

template <class Interface, class Base, class FindSlots>
Declaration Inspect(FindSlots findSlots) {
  Declaration declaration;
  if constexpr (Complete<Interface>) {
    declaration.declared = true;
    declaration.iid = __uuidof(Interface);
    declaration.slots = SlotCount<Interface>();
    if constexpr (Complete<Base>) {
      declaration.derivesFromBase = std::is_base_of_v<Base, Interface> && !std::is_same_v<Base, Interface>;
      declaration.baseSlots = SlotCount<Base>();
    }
    findSlots(std::type_identity<Interface>{}, declaration.ownSlots);
  }
  return declaration;
}

int FirstFound(std::initializer_list<int> candidates) {
  int best = kNotDeclared;
  for (int index : candidates) {
    if (index >= 0) return index;
    if (index != kNotDeclared) best = index;
  }
  return best;
}

#define QH_ABI_MEMBER_SLOT(member)                                      \
  [] {                                                                  \
    if constexpr (requires { &Interface::member; }) {                   \
      return SlotIn<Interface>(&Interface::member);                     \
    } else {                                                            \
      return kNotDeclared;                                              \
    }                                                                   \
  }()

#define QH_ABI_SLOT(slot, getter, setter, method) \
  slots.push_back({#slot, FirstFound({QH_ABI_MEMBER_SLOT(getter), QH_ABI_MEMBER_SLOT(setter), QH_ABI_MEMBER_SLOT(method)})});

struct InterfaceCase {
  const char* name;
  const char* base;
  const char* iid;
  Declaration (*inspect)();
};

#define QH_ABI_INTERFACE(name, base, iid, ...)                                          \
  InterfaceCase{#name, #base, iid, [] {                                                 \
                  return Inspect<name, base>([](auto type, std::vector<SlotFound>& slots) { \
                    using Interface = typename decltype(type)::type;                    \
                    __VA_ARGS__                                                         \
                  });                                                                   \
                }},

const InterfaceCase kInterfaces[] = {QH_ABI_ALL_INTERFACES(QH_ABI_INTERFACE, QH_ABI_SLOT)};

struct ConstantCase {
  const char* name;
  long long expected;
  long long declared;
  bool ofItsEnumeration;
};

#define QH_ABI_CONSTANT(name, enumeration, value) \
  ConstantCase{#name, value, static_cast<long long>(name), std::is_same_v<decltype(name), enumeration>},

const ConstantCase kConstants[] = {QH_ABI_ALL_CONSTANTS(QH_ABI_CONSTANT)};

bool ParseIid(std::string_view text, IID& iid) {
  unsigned long long fields[5] = {};
  const size_t widths[5] = {8, 4, 4, 4, 12};
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != '-')) return false;
    if (at + widths[i] > text.size()) return false;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + widths[i], fields[i], 16);
    if (error != std::errc() || end != text.data() + at + widths[i]) return false;
    at += widths[i];
  }
  if (at != text.size()) return false;
  iid.Data1 = static_cast<unsigned long>(fields[0]);
  iid.Data2 = static_cast<unsigned short>(fields[1]);
  iid.Data3 = static_cast<unsigned short>(fields[2]);
  const unsigned long long tail = (fields[3] << 48) | fields[4];
  for (int i = 0; i < 8; ++i) iid.Data4[i] = static_cast<unsigned char>(tail >> (56 - 8 * i));
  return true;
}

std::string IidText(const IID& iid) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1],
                iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
  return text;
}

std::string SlotProblem(int index) {
  switch (index) {
    case kNotDeclared: return "not declared";
    case kInherited: return "only inherited, not declared by the interface itself";
    case kNotVirtual: return "not a virtual member";
    default: return "at slot " + std::to_string(index);
  }
}

TEST(EngineAbi, EveryDeclaredInterfaceHasTheEnginesIdentityBaseAndSlotOrder) {
  int undeclared = 0;
  for (const InterfaceCase& entry : kInterfaces) {
    SCOPED_TRACE(entry.name);
    const Declaration declaration = entry.inspect();
    if (!declaration.declared) {
      ++undeclared;  // the engine has it, we do not use it
      continue;
    }
    IID engineIid{};
    ASSERT_TRUE(ParseIid(entry.iid, engineIid)) << entry.iid;
    EXPECT_TRUE(IsEqualIID(engineIid, declaration.iid))
        << "IID " << IidText(declaration.iid) << ", the engine's is " << entry.iid;
    EXPECT_TRUE(declaration.derivesFromBase) << "does not derive from " << entry.base;
    for (size_t i = 0; i < declaration.ownSlots.size(); ++i) {
      const SlotFound& slot = declaration.ownSlots[i];
      const int expected = declaration.baseSlots + static_cast<int>(i);
      EXPECT_EQ(expected, slot.index) << slot.name << " belongs at slot " << expected << ", it is "
                                      << SlotProblem(slot.index);
    }
    EXPECT_EQ(declaration.baseSlots + static_cast<int>(declaration.ownSlots.size()), declaration.slots)
        << "the declaration has slots the engine's " << entry.name << " does not";
  }
  RecordProperty("engine_interfaces_not_declared", undeclared);
}

TEST(EngineAbi, EveryEngineConstantHasItsValueAndEnumeration) {
  for (const ConstantCase& constant : kConstants) {
    SCOPED_TRACE(constant.name);
    EXPECT_EQ(constant.expected, constant.declared);
    EXPECT_TRUE(constant.ofItsEnumeration);
  }
}

// The comparison itself must be able to fail: a slot out of place, a slot too
// many and a foreign identity are all seen.
struct IDriftedProbe : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Second() = 0;
  virtual HRESULT STDMETHODCALLTYPE First() = 0;
  virtual HRESULT STDMETHODCALLTYPE Extra() = 0;
};

TEST(EngineAbi, TheComparisonSeesSlotsOutOfPlaceAndSlotsTooMany) {
  EXPECT_EQ(3, SlotCount<IUnknown>());
  EXPECT_EQ(4, SlotIn<IDriftedProbe>(&IDriftedProbe::First));
  EXPECT_EQ(3, SlotIn<IDriftedProbe>(&IDriftedProbe::Second));
  EXPECT_EQ(6, SlotCount<IDriftedProbe>());
  EXPECT_EQ(kInherited, SlotIn<IDriftedProbe>(&IDriftedProbe::AddRef));

  IID parsed{};
  ASSERT_TRUE(ParseIid("76eceacb-0462-4d94-ac83-423a6793775e", parsed));
  EXPECT_EQ("76eceacb-0462-4d94-ac83-423a6793775e", IidText(parsed));
  EXPECT_FALSE(ParseIid("76eceacb-0462-4d94-ac83-423a6793775", parsed));
  EXPECT_FALSE(ParseIid("76eceacb-0462-4d94-ac83+423a6793775e", parsed));
}

}  // namespace
