#include "tasks/add_sources.h"

#include "tasks/text_helpers.h"

namespace tasks {
namespace {

class WaitScope {
 public:
  explicit WaitScope(TaskListView& view) : view_(view) { view_.BeginWait(); }
  ~WaitScope() {
    try {
      view_.EndWait();
    } catch (...) {
    }
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  TaskListView& view_;
};

}  // namespace

int AddSources(TaskList& list, engine::TFFDecoder& decoder, const std::vector<std::string>& files,
               const ProbeInput& input, TaskListView& view) {
  int added = 0;
  {
    WaitScope wait(view);
    for (const std::string& file : files) {
      view.ProcessEvents();
      if (list.HasSource(file)) continue;
      ProbeInput in = input;
      in.TaskCount = list.count();
      ProbeOutcome outcome = Probe(decoder, file, in);
      if (!outcome.Item) continue;
      list.Append(std::move(outcome.Item));
      ++added;
    }
  }
  if (list.empty()) return added;
  view.ShowLogo(false);
  list.CurrentTask = list.count() - 1;
  list[0].Checked = true;
  view.RepaintList();
  view.SetPreviewDuration(ClockText(list.Current()->Duration));
  view.ClosePlayerFile();
  view.SetListCommandsEnabled(true);
  view.LoadOutputSettings(*list.Current());
  return added;
}

}  // namespace tasks
