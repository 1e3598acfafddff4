// The pictures the task list composes its rows from: row backgrounds, check
// boxes, the play overlay and its mask, the close and done marks, the audio
// and subtitle boxes, the edit button strips and the progress strips.
#pragma once

namespace skin {

class OutputFolder;

// Writes Skin/list_1..4.png, check_true/false, play_image, play_mask_image,
// list_mask, Image_close, Image_done, Image_audio, Image_sub, Image_clip,
// Image_crop, Image_effect, Image_edit_no, task_progress and Progress_image.
void writeRowArt(OutputFolder& out);

}  // namespace skin
