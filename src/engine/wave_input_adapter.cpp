/*
 * Keeps a process-wide table of live adapters, so that plain text in an option can lead back to an
 * object. The constructor enters the adapter and the destructor removes it; numbers are not
 * reused.
 */
#include "engine/wave_input_adapter.h"

#include <map>

namespace engine {
namespace {
std::mutex registry_mutex;  // guards registry and next_id
std::map<int64_t, TWaveInputAdapter*> registry;
int64_t next_id = 1;

int64_t Register(TWaveInputAdapter* a) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  int64_t id = next_id++;
  registry[id] = a;
  return id;
}
}  // namespace

TWaveInputAdapter::TWaveInputAdapter() : id_(Register(this)) {}

TWaveInputAdapter::~TWaveInputAdapter() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  registry.erase(id_);
}

void TWaveInputAdapter::SetOnReadWaveData(TReadWaveData callback) {
  std::lock_guard<std::mutex> lock(callback_mutex_);
  callback_ = std::move(callback);
}

std::string TWaveInputAdapter::Id() const { return std::to_string(id_); }

int TWaveInputAdapter::Read(uint8_t* buffer, int size) {
  // Held during the callback, so replacing the callback waits for a running one, and the callback
  // must not call SetOnReadWaveData itself.
  std::lock_guard<std::mutex> lock(callback_mutex_);
  if (!callback_) return -1;
  int n = callback_(buffer, size);
  if (n <= 0) return -1;
  // Counted after the callback returns, so the first call sees Position() as 0.
  ++position_;
  return n > size ? size : n;
}

TWaveInputAdapter* TWaveInputAdapter::Find(const std::string& id) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (const auto& [key, adapter] : registry)
    if (std::to_string(key) == id) return adapter;
  return nullptr;
}

}  // namespace engine
