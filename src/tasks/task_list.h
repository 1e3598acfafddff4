#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tasks/tdvditem.h"

namespace tasks {

// The ordered task list: owns its items, in the order they were added.
// `CurrentTask` is the index of the current item, -1 for none. UI thread
// only; a download thread reaches its item only through UI-thread calls.
class TaskList {
 public:
  int count() const { return int(items_.size()); }
  bool empty() const { return items_.empty(); }
  TDVDItem& operator[](int i) { return *items_.at(size_t(i)); }
  const TDVDItem& operator[](int i) const { return *items_.at(size_t(i)); }
  // The current item, or null when CurrentTask is outside the list.
  TDVDItem* Current();

  TDVDItem& Append(std::unique_ptr<TDVDItem> item);
  // Takes the item out of the list and hands it to the caller.
  std::unique_ptr<TDVDItem> Take(int i);
  void Clear() { items_.clear(); }
  // True when an item's SourcePath equals `path` exactly (case-sensitive).
  bool HasSource(const std::string& path) const;

  std::vector<std::unique_ptr<TDVDItem>>& items() { return items_; }
  const std::vector<std::unique_ptr<TDVDItem>>& items() const { return items_; }

  int CurrentTask = -1;

 private:
  std::vector<std::unique_ptr<TDVDItem>> items_;
};

}  // namespace tasks
