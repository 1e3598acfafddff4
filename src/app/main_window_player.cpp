// The main window's player: its event bridge, the trim dialog it serves and
// the position handler.
#include "app/main_window.h"
#include "editing/windows/trim_dialog.h"
#include "engine/ff_player.h"
#include "preview/windows/preview_window.h"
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
    if (preview->isVisible()) preview->OnEnded();
  };
  preview = new preview::TForm_play(*player_, *player_bridge_, this);
  // Only the preview turns the player's video hook on (an added subtitle).
  player_bridge_->VideoHook = [this](engine::THookFrame& f, int64_t t) {
    preview->DrawHookSubtitle(f.Bits, f.Width, f.Height, f.Stride, 32, t);
  };
  connect(PaintBox1, &tasks::windows::TaskListView::PreviewRequested, this, [this](int i, bool prepare) {
    if (i < 0 || i >= task_list_.count()) return;
    // A subtitle that fails to load has said so, and nothing opens.
    if (prepare && !PrepareItemSubtitle(i)) return;
    std::vector<tasks::TDVDItem*> items;
    for (int k = 0; k < task_list_.count(); ++k) items.push_back(&task_list_[k]);
    preview->RunFor(items, i, "", this);
    RepaintList();
  });
  clip = new editing::TForm_clip(task_list_, *player_, *player_bridge_, this);
  connect(PaintBox1, &tasks::windows::TaskListView::ClipRequested, this, [this](int i) {
    if (i < 0 || i >= task_list_.count()) return;
    clip->RunFor();
    RepaintList();
  });
}

void TOrvane::OnPosition(int64_t p) {
  if (clip->isVisible()) clip->OnPosition(p);
  if (preview->isVisible()) preview->OnPosition(p);
}

}  // namespace app
