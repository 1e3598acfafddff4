// The main window's player: its event bridge, the trim dialog it serves and
// the position handler.
#include "app/main_window.h"
#include "editing/windows/trim_dialog.h"
#include "engine/ff_player.h"
#include "tasks/windows/task_list_view.h"
#include "ui/player_screen.h"

namespace app {

void TOrvane::CreatePlayer() {
  player_bridge_ = new ui::PlayerBridge(this);
  player_ = std::make_unique<engine::TFFPlayer>(player_bridge_);
  player_bridge_->SetPlayer(player_.get());
  player_bridge_->Position = [this](int64_t p) { OnPosition(p); };
  player_bridge_->Ended = [this] {
    if (clip->isVisible()) clip->OnEnded();
  };
  clip = new editing::TForm_clip(task_list_, *player_, *player_bridge_, this);
  connect(PaintBox1, &tasks::windows::TaskListView::ClipRequested, this, [this](int i) {
    if (i < 0 || i >= task_list_.count()) return;
    clip->RunFor();
    RepaintList();
  });
}

void TOrvane::OnPosition(int64_t p) {
  if (clip->isVisible()) clip->OnPosition(p);
}

}  // namespace app
