/*
 * Works out how many cores the process may use: the CPU mask gives a first count, and the tightest
 * cgroup quota lowers it but never raises it. Without a readable quota the mask count stands.
 */
#include "settings/processors.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace settings {
namespace {

int MaskCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  // Reached when the mask call fails; hardware_concurrency may itself return 0 for unknown, hence
  // the floor of 1.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

// The process's cgroup (v2) folder, "/sys/fs/cgroup/<path>", or empty.
std::string CgroupFolder() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
  return "";
}

// The smallest quota on the way from the process's cgroup up to the root.
int QuotaCores() {
  std::string folder = CgroupFolder();
  int best = 0;
  while (!folder.empty()) {
    std::ifstream in(folder + "/cpu.max");
    std::string text;
    if (in && std::getline(in, text)) {
      const int n = CoresOfQuota(text.c_str());
      // 0 means no limit at this level, so it must not win the minimum.
      if (n > 0 && (best == 0 || n < best)) best = n;
    }
    const size_t slash = folder.rfind('/');
    // Checked after the read, so the root folder's own cpu.max is still tried before the walk
    // ends.
    if (slash == std::string::npos || folder.size() <= std::string("/sys/fs/cgroup").size()) break;
    folder.erase(slash);
  }
  return best;
}

}  // namespace

int CoresOfQuota(const char* text) {
  long long quota = 0, period = 0;
  if (!text || std::sscanf(text, "%lld %lld", &quota, &period) != 2 || quota <= 0 || period <= 0) return 0;
  // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2 cores.
  return int(std::max(1LL, (quota + period - 1) / period));
}

int ProcessorCount() {
  static const int count = [] {
    int n = MaskCount();
    const int quota = QuotaCores();
    if (quota > 0 && quota < n) n = quota;
    return n;
  }();
  return count;
}

}  // namespace settings
