/*
 * Builds library rows for the media in the download folder and keeps the page addresses stored
 * beside them. ScanFolder sorts the listed names, has Recognise open and decode each new file, and
 * hands those that pass to Row, which probes the file again and fills the row. One decoder serves
 * the whole scan, and its open or closed state carries over from call to call, so the order of
 * opening and closing matters. Files that fail either step are returned as names, which
 * UnrecognisedMessage turns into text.
 */
#include "download/downloaded_files.h"

#include <QString>
#include <algorithm>
#include <filesystem>

#include "download/download_thread.h"
#include "settings/ini_file.h"
#include "settings/user_folders.h"
#include "tasks/source_info.h"
#include "tasks/source_probe.h"
#include "tasks/thumbnail.h"

namespace download {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSection = "Download";
constexpr const char* kStillDuration = "00:00:00.040";

// The text after `key` up to the end of its line, or to `stop`.
std::string After(const std::string& info, const std::string& key, char stop = '\n') {
  // With key "Video: " and stop ',', the line "Video: h264, yuv420p" gives "h264". A line end
  // closes the value even when the stop character is missing, and a missing key gives an empty
  // text.
  size_t p = info.find(key);
  if (p == std::string::npos) return {};
  p += key.size();
  size_t end = info.find_first_of(std::string(1, stop) + "\n", p);
  return QString::fromStdString(info.substr(p, end == std::string::npos ? std::string::npos : end - p))
      .trimmed()
      .toStdString();
}

std::unique_ptr<tasks::TDVDItem> Row(engine::TFFDecoder& d, const std::string& file) {
  // The probe of an added file fills the sizes, rates and codecs; the rows
  // here name their streams by number.
  static const profiles::TFormat kNoProfile;
  tasks::ProbeInput input;
  input.Profile = &kNoProfile;
  tasks::ProbeOutcome probed = tasks::Probe(d, file, input);
  if (!probed.Item) return nullptr;
  auto item = std::move(probed.Item);
  // The file is opened here after the probe, and the info text, stream counts and thumbnail below
  // are read from this opening.
  const std::string info = [&] {
    d.OpenMedia(file);
    return d.MediaInfoText();
  }();
  // The library's thumbnail is the picture at 0.1 s.
  if (d.VideoStreamCount() > 0) {
    QImage at = tasks::ThumbnailAt(d, 100000);
    if (!at.isNull()) item->Thumbnail = at;
  }
  // "Duration:" has 9 characters, so at + 10 also skips the space, and 8 characters keep
  // "00:01:05" of "00:01:05.040". A shorter text leaves the probe's duration in place.
  const size_t at = info.find("Duration:");
  if (at != std::string::npos && info.size() >= at + 18) item->DurationText = info.substr(at + 10, 8);
  item->SourceSizeText = QString::fromStdString(After(info, "File Size:")).toUpper().toStdString();
  item->SourceVideoCodec = After(info, "Video: ", ',');
  item->SourceAudioCodec = After(info, "Audio: ", ',');
  item->AudioTracks.clear();
  for (int i = 1; i <= d.AudioStreamCount(); ++i)
    item->AudioTracks.push_back("Language " + std::to_string(i));
  if (item->AudioTracks.empty()) item->AudioTracks.push_back("None");
  // "None" comes first so that index 0 selects no subtitle; two subtitle streams give "None",
  // "Subtitle 1", "Subtitle 2", "Add subtitle".
  item->Subtitles = {"None"};
  int subtitles = 0;
  for (int i = 0; i < d.StreamCount(); ++i)
    if (d.StreamIsSubtitle(i)) item->Subtitles.push_back("Subtitle " + std::to_string(++subtitles));
  item->Subtitles.push_back("Add subtitle");
  item->AudioIndex = item->SubtitleIndex = 0;
  item->Thumbnail = tasks::FitOnBlack(item->Thumbnail, 106, 80);
  d.CloseMedia();
  return item;
}

}  // namespace

std::string DownloadFolder() { return settings::Folders().Download; }

bool ListedName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find(".ini") == std::string::npos;
}

bool Recognise(engine::TFFDecoder& d, const std::string& file, bool* not_convertible) {
  // Each refusal closes the decoder, so only success leaves it open. The out parameter is written
  // on refusal only.
  auto refuse = [&](bool convertible_kind) {
    d.CloseMedia();
    if (not_convertible) *not_convertible = convertible_kind;
    return false;
  };
  if (!d.OpenMedia(file)) return refuse(true);
  d.SeekTo(100000);
  if (!d.DecodeFrame() && d.VideoStreamCount() > 0) return refuse(false);
  const std::string& info = d.MediaInfoText();
  const size_t at = info.find("Duration:");
  if (at != std::string::npos && info.compare(at + 10, 12, kStillDuration) == 0) return refuse(true);
  return true;
}

FolderScan ScanFolder(engine::TFFDecoder& d, const std::string& folder,
                      const std::function<bool(const std::string&)>& known) {
  FolderScan scan;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) || !ListedName(it->path().filename().string())) continue;
    files.push_back(it->path());
  }
  // Directory iteration has no defined order; sorting gives the rows a stable one.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string path = f.string();
    // Known files are skipped before the decoder touches them; an empty `known` treats each file
    // as new.
    if (known && known(path)) continue;
    std::unique_ptr<tasks::TDVDItem> item;
    if (Recognise(d, path)) {
      d.CloseMedia();
      item = Row(d, path);
    }
    if (item)
      scan.Added.push_back(std::move(item));
    else
      scan.Unrecognised.push_back(f.filename().string());
  }
  d.CloseMedia();
  return scan;
}

std::string UnrecognisedMessage(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text =
      names.size() == 1 ? "Recognizing file: 1" : "Recognizing files (" + std::to_string(names.size()) + "):";
  text += "\r\r";
  for (size_t i = 0; i < names.size() && i < 9; ++i) text += names[i] + "\r";
  if (names.size() > 9) text += "......";
  return text;
}

std::string PageOf(const std::string& folder, const std::string& file_name) {
  return settings::IniFile(DownloadIniPath(folder)).ReadText(kSection, file_name, "");
}

bool ForgetDownload(const std::string& folder, const std::string& file_name) {
  return settings::IniFile(DownloadIniPath(folder)).EraseKey(kSection, file_name);
}

// Seven rows need 595, more than the view's 570, and give 600; six need 510 and give 571, one more
// than the view.
int ListHeight(int count) {
  return count * kRowHeight > kViewHeight ? count * kRowHeight + 5 : kViewHeight + 1;
}

// Unscrolled, y 89 gives 84 / 85 = row 0 and y 90 gives row 1. The result is not limited to
// existing rows.
int RowAt(int y, int scroll) { return (y + scroll - 5) / kRowHeight; }

}  // namespace download
