/*
 * Keeps a process-wide table of filter aliases behind one mutex; a lookup follows a single step,
 * so an alias that points to another alias is not resolved further.
 */
#include "engine/filter_names.h"

#include <map>
#include <mutex>

namespace engine {
namespace {
std::mutex aliases_mutex;
std::map<std::string, std::string> filter_aliases;  // guarded by aliases_mutex
}  // namespace

void AddFilterAlias(const std::string& name, const std::string& ffmpeg_name) {
  std::lock_guard<std::mutex> lock(aliases_mutex);
  filter_aliases[name] = ffmpeg_name;
}

std::string ResolveFilterName(const std::string& name) {
  std::lock_guard<std::mutex> lock(aliases_mutex);
  auto it = filter_aliases.find(name);
  return it == filter_aliases.end() ? name : it->second;
}

}  // namespace engine
