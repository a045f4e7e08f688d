#include "shell/services/process_tree.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "common/unique_handle.h"

namespace qh {
namespace {

// Every member's handle stays open until the whole tree has been ended: while
// it is open the system gives the member's id to no other process, whose
// children would otherwise be taken for the member's.
struct Member {
  DWORD id;
  HANDLE process;
};

ProcessLife LifeOf(HANDLE process) {
  FILETIME kernel{}, user{};
  ProcessLife life{};
  GetProcessTimes(process, &life.created, &life.exited, &kernel, &user);
  return life;
}

bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

bool Known(const std::vector<Member>& tree, DWORD id) {
  return std::ranges::any_of(tree, [id](const Member& member) { return member.id == id; });
}

bool ChildOfMember(const std::vector<Member>& tree, DWORD parentId, const FILETIME& begun, const FILETIME& listed) {
  return std::ranges::any_of(tree, [&](const Member& member) {
    return member.id == parentId && BegunAsChildOf(LifeOf(member.process), begun, listed);
  });
}

// Ends the children of the tree's members that the snapshot shows; false when
// there were none left. Their handles join `held`.
bool EndChildrenOnce(std::vector<Member>& tree, std::vector<UniqueHandle>& held) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  // Taken after the snapshot: a process begun later is not the one it lists.
  FILETIME listed{};
  GetSystemTimeAsFileTime(&listed);
  PROCESSENTRY32W entry{sizeof(entry)};
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (Known(tree, entry.th32ProcessID) || !Known(tree, entry.th32ParentProcessID)) continue;
    UniqueHandle child(
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!child) continue;
    // The entry names the process that had the id when the snapshot was
    // taken; by the time it is opened the id may be another's, begun within
    // the same tick of the clock, which the times below cannot tell apart.
    if (ParentProcessId(child.get()) != entry.th32ParentProcessID) continue;
    const FILETIME begun = LifeOf(child.get()).created;
    if (!ChildOfMember(tree, entry.th32ParentProcessID, begun, listed)) continue;
    tree.push_back({entry.th32ProcessID, child.get()});
    TerminateProcess(child.get(), 1);
    held.push_back(std::move(child));
    found = true;
  }
  return found;
}

}  // namespace

std::optional<DWORD> ParentProcessId(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  if (!NT_SUCCESS(NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr)))
    return std::nullopt;
  return static_cast<DWORD>(basic.InheritedFromUniqueProcessId);
}

bool BegunAsChildOf(const ProcessLife& parent, const FILETIME& begun, const FILETIME& listed) {
  // An id is used again once its process is gone: a process that names it began
  // during the life of the one that has it now, or it is no child of that one.
  if (CompareFileTime(&parent.created, &begun) > 0 || CompareFileTime(&begun, &listed) > 0) return false;
  return IsZero(parent.exited) || CompareFileTime(&begun, &parent.exited) <= 0;
}

void EndProcessTree(HANDLE process) {
  // The top first, so that it starts no more; the ids of ended members stay
  // known, as their children still name them as parent.
  std::vector<Member> tree{{GetProcessId(process), process}};
  std::vector<UniqueHandle> held;
  TerminateProcess(process, 1);
  // A grandchild may come before its parent in a snapshot, and a child may
  // start one while it is ended: rounds until one finds nothing new.
  constexpr int kMostRounds = 32;
  for (int round = 0; round < kMostRounds; ++round)
    if (!EndChildrenOnce(tree, held)) break;
}

}  // namespace qh
