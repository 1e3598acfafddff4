/*
 * Keeps the items in a vector of owning pointers and answers bad indexes with null; adding or
 * taking an item leaves CurrentTask alone, so callers adjust it.
 */
#include "tasks/task_list.h"

namespace tasks {

TDVDItem* TaskList::Current() {
  if (CurrentTask < 0 || CurrentTask >= count()) return nullptr;
  return items_[size_t(CurrentTask)].get();
}

TDVDItem& TaskList::Append(std::unique_ptr<TDVDItem> item) {
  items_.push_back(std::move(item));
  return *items_.back();
}

std::unique_ptr<TDVDItem> TaskList::Take(int i) {
  if (i < 0 || i >= count()) return nullptr;
  auto item = std::move(items_[size_t(i)]);
  // Drops the emptied slot; later items move down one index.
  items_.erase(items_.begin() + i);
  return item;
}

bool TaskList::HasSource(const std::string& path) const {
  for (const auto& item : items_)
    if (item->SourcePath == path) return true;
  return false;
}

}  // namespace tasks
