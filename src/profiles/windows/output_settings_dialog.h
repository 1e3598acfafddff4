#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <vector>

#include "profiles/profile_catalogue.h"
#include "settings/settings_store.h"
#include "tasks/output_settings_apply.h"
#include "tasks/task_list.h"
#include "ui/card_dialog.h"

namespace profiles {
class TForm_saveof;

// The output settings dialog "Setting" (650 x 460, stays on top): the
// output values the profile gave the task items, changed for all of them at
// once. The argument builder reads the VBR choice, the norm and the audio
// encoder through the getters below. Borrows the task list, the catalogue
// and the settings store, which outlive it. Main thread only.
class TForm_Set : public ui::CardDialog {
  Q_OBJECT
 public:
  TForm_Set(tasks::TaskList& list, ProfileCatalogue& catalogue, const settings::SettingsStore& store,
            QWidget* parent = nullptr);

  // The dialog that asks for a user profile's name; without one the dialog
  // makes its own.
  void SetSaveDialog(TForm_saveof* dialog) { save_dialog_ = dialog; }
  TForm_saveof* SaveDialog();

  // Fills and enables the lists from `profile` and `item`, writing nothing
  // back into the items.
  void LoadFromItem(TFormat& profile, tasks::TDVDItem& item);
  // LoadFromItem with the current profile and the current task item.
  void LoadCurrentItem();
  // The task list was cleared: the lists are disabled.
  void DisableOutputSettings();

  // What the argument builder reads, as one value: callers read this, not
  // the dialog's controls.
  struct Value {
    bool VbrChecked = false;
    std::string VbrLevel = "Highest";  // "Highest", "Medium", "Lowest"
    int NormIndex = 0;                 // 0 "Auto", 1 "PAL", 2 "NTSC"
    int AudioEncoderIndex = 0;         // the chosen entry of the audio encoder list
  };
  Value Published() const {
    return {VBR_CHECK->isChecked(), Vbr_value->currentText().toStdString(), Norm->currentIndex(),
            Audio_Encoder->currentIndex()};
  }
  bool VbrChecked() const { return VBR_CHECK->isChecked(); }
  int VbrValueIndex() const { return Vbr_value->currentIndex(); }  // 0 "Highest" .. 2 "Lowest"
  QString VbrValueText() const { return Vbr_value->currentText(); }
  int NormIndex() const { return Norm->currentIndex(); }  // 0 "Auto", 1 "PAL", 2 "NTSC"
  QString FirstAudioEncoder() const {
    return Audio_Encoder->count() > 0 ? Audio_Encoder->itemText(0) : QString();
  }
  bool MergeChecked() const { return Join_check->isChecked(); }
  bool Changed() const { return changed_; }

  // Handlers, public so the main window's tests can drive them.
  void ApplySettings();
  void ok_buttonClick();
  void cancel_buttonClick();
  void DEFAULT_BUTTONClick();
  void SAVE_BUTTONClick();

  QComboBox *Video_size1, *Video_Encoder, *video_quality1, *Vbr_value, *Video_FrameRate, *AspectRatio;
  QComboBox *Channels, *Audio_Encoder, *audio_quality1, *Audio_SampleRate, *Audio_Volume, *Norm;
  QComboBox *Subtitle_item, *audiochannels_item;
  QCheckBox *VBR_CHECK, *Join_check, *Deinterlace_check;
  QLabel* Label20;
  ui::TVexButton *ok_button, *cancel_button, *DEFAULT_BUTTON, *SAVE_BUTTON, *yyysys_max;

 signals:
  // The items' output values may have changed: enable the run button and
  // repaint the task list.
  void SettingsApplied();
  // "Merge into one file" was ticked or cleared.
  void MergeFlagChanged(bool merge);
  // A user profile was saved: the catalogue's user profiles moved and the
  // task items' profile indexes with them; the "Custom" page needs rebuilding.
  void UserProfilesChanged();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void done(int r) override;

 private:
  struct ComboState {
    QComboBox* combo;
    QStringList items;
    int index;
    bool enabled;
  };
  struct CheckState {
    QCheckBox* box;
    bool checked;
    bool enabled;
  };

  // A list in column 0 or 1 at height y, with its label (the list is the
  // label's buddy).
  QComboBox* AddCombo(const char* name, const QString& label, int column, int y,
                      QLabel** label_out = nullptr);
  QCheckBox* AddCheck(const char* name, const QString& text, QRect geometry);
  ui::TVexButton* AddButton(const char* name, const char* skin, const QString& text, int x, bool accent);
  std::vector<QComboBox*> ChangeLists() const;
  void OnListChange();
  // The bit rate list and the VBR box follow the video encoder chosen.
  void FollowVideoEncoder();
  void VBR_CHECKClick(bool checked);
  void Join_checkClick(bool checked);
  void Remember();
  void Restore();

  tasks::TaskList& list_;
  ProfileCatalogue& catalogue_;
  const settings::SettingsStore& store_;
  TForm_saveof* save_dialog_ = nullptr;
  bool loading_ = false;
  bool restoring_ = false;
  bool changed_ = false;
  bool remembered_ = false;
  std::vector<ComboState> combo_states_;
  std::vector<CheckState> check_states_;
  tasks::OutputValuesSnapshot snapshot_;
};

}  // namespace profiles
