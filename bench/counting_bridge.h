#pragma once
// The player's bridge with its pictures and the end counted, for the bench
// drivers.
#include <memory>

#include "ui/player_screen.h"

struct CountingBridge : ui::PlayerBridge {
  int pictures = 0;
  bool ended = false;
  void OnPicture(std::shared_ptr<const engine::TPlayerPicture> p) override {
    ++pictures;
    ui::PlayerBridge::OnPicture(std::move(p));
  }
  void OnEnded() override { ended = true; }
};
