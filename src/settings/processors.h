#pragma once
// The processors this process may use, for every thread count the program
// chooses (the engine's shares, the core list, the batch rule).

namespace settings {

// The cores the process may run on: its CPU mask (taskset, a container's
// cpuset), lowered to the cgroup's cpu.max quota where one is set; at
// least 1. Read once.
int ProcessorCount();

// Codec slice threads beyond this gain nothing on pictures of the sizes
// the profiles make: rows per slice get too few for the wake-up to pay.
inline constexpr int kMaxSliceThreads = 8;

// The quota of a cgroup's cpu.max text ("max 100000", "150000 100000"):
// the cores it allows, rounded up; 0 for no quota or unreadable text.
int CoresOfQuota(const char* cpu_max_text);

}  // namespace settings
