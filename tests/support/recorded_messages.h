#pragma once
// The program's message dialog for a window test: every message's text is
// recorded and answered by `answer` (Declined when there is none), and the
// skin cache starts and ends empty. Declare it before the window it serves.
#include <functional>
#include <string>
#include <vector>

#include "ui/message_dialog.h"
#include "ui/skin.h"

namespace testsupport {

class RecordedMessages {
 public:
  explicit RecordedMessages(std::function<bool(const std::string&)> answer = nullptr)
      : answer_(std::move(answer)) {
    ui::ClearSkinCache();
    tips.SetAnswerer([this](ui::TForm_Tips& t) {
      texts.push_back(t.windowTitle().toStdString());
      return answer_ ? answer_(texts.back()) : false;
    });
    ui::SetMessageDialog(&tips);
  }
  ~RecordedMessages() {
    ui::SetMessageDialog(nullptr);
    ui::ClearSkinCache();
  }
  RecordedMessages(const RecordedMessages&) = delete;
  RecordedMessages& operator=(const RecordedMessages&) = delete;

  ui::TForm_Tips tips;
  std::vector<std::string> texts;

 private:
  std::function<bool(const std::string&)> answer_;
};

}  // namespace testsupport
