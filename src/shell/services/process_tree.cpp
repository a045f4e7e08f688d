#include "shell/services/process_tree.h"

#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "common/unique_handle.h"

namespace qh {
namespace {

struct Member {
  DWORD id;
  FILETIME created;
};

FILETIME CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return created;
}

// A process id is used again once its process is gone: a process counts as a
// member's child only when it began after that member.
const Member* ParentIn(const std::vector<Member>& tree, DWORD parentId, const FILETIME& created) {
  const auto parent = std::ranges::find_if(tree, [&](const Member& member) {
    return member.id == parentId && CompareFileTime(&member.created, &created) <= 0;
  });
  return parent == tree.end() ? nullptr : &*parent;
}

bool Known(const std::vector<Member>& tree, DWORD id) {
  return std::ranges::any_of(tree, [id](const Member& member) { return member.id == id; });
}

// Ends the children of the tree's members that the snapshot shows; false when
// there were none left.
bool EndChildrenOnce(std::vector<Member>& tree) {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{sizeof(entry)};
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (Known(tree, entry.th32ProcessID) || !Known(tree, entry.th32ParentProcessID)) continue;
    const UniqueHandle child(
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!child) continue;
    const FILETIME created = CreationTime(child.get());
    if (!ParentIn(tree, entry.th32ParentProcessID, created)) continue;
    tree.push_back({entry.th32ProcessID, created});
    TerminateProcess(child.get(), 1);
    found = true;
  }
  return found;
}

}  // namespace

void EndProcessTree(HANDLE process) {
  // The top first, so that it starts no more; the ids of ended members stay
  // known, as their children still name them as parent.
  std::vector<Member> tree{{GetProcessId(process), CreationTime(process)}};
  TerminateProcess(process, 1);
  // A grandchild may come before its parent in a snapshot, and a child may
  // start one while it is ended: rounds until one finds nothing new.
  constexpr int kMostRounds = 32;
  for (int round = 0; round < kMostRounds; ++round)
    if (!EndChildrenOnce(tree)) break;
}

}  // namespace qh
