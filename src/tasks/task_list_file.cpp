/*
 * Saves the task list as JSON and restores it. Member tables drive both directions, so a field
 * added to a table is written and read without further code. With each source goes its size and
 * modification time; on reading, these are compared with the disk, and an item whose source
 * differs gets a status mark that ReviewRestoredItems later acts on. That review must therefore
 * run after TaskListFromJson, and it decides which items start again. Writing goes through a
 * temporary file that replaces the old list in one step.
 */
#include "tasks/task_list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "tasks/task_list.h"

namespace tasks {
namespace {

namespace fs = std::filesystem;

// Pairs a JSON key with a pointer to a member of the item. The key is part of the file format:
// renaming it makes values in existing lists go unread, while renaming the member alone does no
// harm.
template <class T>
struct Field {
  const char* Name;
  T TDVDItem::*Member;
};

// Each saved field is named once here; reading and writing both walk these
// tables. Runtime state (cursors, highlight, the download thread, the
// remaining time) is not saved.
constexpr Field<int> kInts[] = {
    {"FrameWidth", &TDVDItem::FrameWidth},
    {"FrameHeight", &TDVDItem::FrameHeight},
    {"AspectClass", &TDVDItem::AspectClass},
    {"AudioIndex", &TDVDItem::AudioIndex},
    {"SubtitleIndex", &TDVDItem::SubtitleIndex},
    {"VideoStreamCount", &TDVDItem::VideoStreamCount},
    {"AudioStreamCount", &TDVDItem::AudioStreamCount},
    {"ProfileIndex", &TDVDItem::ProfileIndex},
    {"SourceWidth", &TDVDItem::SourceWidth},
    {"SourceHeight", &TDVDItem::SourceHeight},
    {"SourceRotation", &TDVDItem::SourceRotation},
    {"SourceBitDepth", &TDVDItem::SourceBitDepth},
    {"Quality", &TDVDItem::Quality},
    {"OutWidth", &TDVDItem::OutWidth},
    {"OutHeight", &TDVDItem::OutHeight},
    {"Progress", &TDVDItem::Progress},
    {"SourceChannels", &TDVDItem::SourceChannels},
    {"Channels", &TDVDItem::Channels},
    {"Interpolation", &TDVDItem::Interpolation},
    {"ResizeStyle", &TDVDItem::ResizeStyle},
    {"Zoom", &TDVDItem::Zoom},
    {"Norm", &TDVDItem::Norm},
    {"Volume", &TDVDItem::Volume},
    {"Formate", &TDVDItem::Formate},
    {"EffectLeft", &TDVDItem::EffectLeft},
    {"EffectTop", &TDVDItem::EffectTop},
    {"EffectRight", &TDVDItem::EffectRight},
    {"EffectBottom", &TDVDItem::EffectBottom},
    {"EffectViewLeft", &TDVDItem::EffectViewLeft},
    {"EffectViewTop", &TDVDItem::EffectViewTop},
    {"EffectViewRight", &TDVDItem::EffectViewRight},
    {"EffectViewBottom", &TDVDItem::EffectViewBottom},
    {"ToneLevel", &TDVDItem::ToneLevel},
    {"MosaicSize", &TDVDItem::MosaicSize},
    {"SaturationLevel", &TDVDItem::SaturationLevel},
    {"BlurPasses", &TDVDItem::BlurPasses},
    {"SharpenAmount", &TDVDItem::SharpenAmount},
    {"EmbossOn", &TDVDItem::EmbossOn},
    {"NoiseAmount", &TDVDItem::NoiseAmount},
    {"OldFilmLevel", &TDVDItem::OldFilmLevel},
    {"Rotation", &TDVDItem::Rotation},
    {"MergeGroup", &TDVDItem::MergeGroup},
    {"CropLeft", &TDVDItem::CropLeft},
    {"CropRight", &TDVDItem::CropRight},
    {"CropTop", &TDVDItem::CropTop},
    {"CropBottom", &TDVDItem::CropBottom},
    {"CropViewLeft", &TDVDItem::CropViewLeft},
    {"CropViewRight", &TDVDItem::CropViewRight},
    {"CropViewTop", &TDVDItem::CropViewTop},
    {"CropViewBottom", &TDVDItem::CropViewBottom},
};

// Kept apart from the int table because these are written as decimal text and parsed back from it.
constexpr Field<int64_t> kInt64s[] = {
    {"Duration", &TDVDItem::Duration},
    {"ProgressPosition", &TDVDItem::ProgressPosition},
    {"ProgressTotal", &TDVDItem::ProgressTotal},
    {"SourceVideoBitrate", &TDVDItem::SourceVideoBitrate},
    {"SourceSampleRate", &TDVDItem::SourceSampleRate},
    {"SourceAudioBitrate", &TDVDItem::SourceAudioBitrate},
    {"VideoBitrate", &TDVDItem::VideoBitrate},
    {"SampleRate", &TDVDItem::SampleRate},
    {"AudioBitrate", &TDVDItem::AudioBitrate},
    {"TrimStart", &TDVDItem::TrimStart},
    {"TrimEnd", &TDVDItem::TrimEnd},
};

constexpr Field<double> kDoubles[] = {
    {"SourceFrameRate", &TDVDItem::SourceFrameRate},
    {"FrameRate", &TDVDItem::FrameRate},
};

constexpr Field<bool> kBools[] = {
    {"Checked", &TDVDItem::Checked},
    {"Done", &TDVDItem::Done},
    {"FlipVertical", &TDVDItem::FlipVertical},
    {"FlipHorizontal", &TDVDItem::FlipHorizontal},
    {"PencilOn", &TDVDItem::PencilOn},
    {"Merged", &TDVDItem::Merged},
    {"Trimmed", &TDVDItem::Trimmed},
    {"Cropped", &TDVDItem::Cropped},
    {"KeepSubtitles", &TDVDItem::KeepSubtitles},  // missing in older lists: kept, as then
};

constexpr Field<std::string> kTexts[] = {
    {"DurationText", &TDVDItem::DurationText},
    {"OutputName", &TDVDItem::OutputName},
    {"SourcePath", &TDVDItem::SourcePath},
    {"ForcedFormat", &TDVDItem::ForcedFormat},
    {"SourceSizeText", &TDVDItem::SourceSizeText},
    {"ProfileName", &TDVDItem::ProfileName},
    {"OutputSizeText", &TDVDItem::OutputSizeText},
    {"StatusText", &TDVDItem::StatusText},
    {"OutputNameW", &TDVDItem::OutputNameW},
    {"ShortName", &TDVDItem::ShortName},
    {"OutputExt", &TDVDItem::OutputExt},
    {"AspectRatio", &TDVDItem::AspectRatio},
    {"SourceExt", &TDVDItem::SourceExt},
    {"SourceAspect", &TDVDItem::SourceAspect},
    {"SourceAudioCodec", &TDVDItem::SourceAudioCodec},
    {"SourceVideoCodec", &TDVDItem::SourceVideoCodec},
    {"AudioEncoder", &TDVDItem::AudioEncoder},
    {"VideoEncoder", &TDVDItem::VideoEncoder},
    {"DownloadLink", &TDVDItem::DownloadLink},
    {"SourcePage", &TDVDItem::SourcePage},
};

// Lists of strings, each saved as a JSON array in its order, since saved indexes such as
// AudioIndex depend on it.
constexpr Field<std::vector<std::string>> kLists[] = {
    {"AudioTracks", &TDVDItem::AudioTracks},
    {"Subtitles", &TDVDItem::Subtitles},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QJsonValue& v) { return v.toString().toStdString(); }

QJsonArray ListToJson(const std::vector<std::string>& list) {
  QJsonArray a;
  for (const auto& s : list) a.append(Q(s));
  return a;
}

QJsonObject EventToJson(const TMySub& e) {
  // The times are written as text and must be read back as text: toString on a JSON number gives
  // an empty string, and so 0.
  return QJsonObject{{"StyleName", Q(e.StyleName)},
                     {"StartTime", QString::number(e.StartTime)},
                     {"EndTime", QString::number(e.EndTime)},
                     {"Font", e.Font.toString()},
                     {"FontColor", e.FontColor.name(QColor::HexArgb)},
                     {"Alignment", e.Alignment},
                     {"PlayResY", e.PlayResY},
                     {"Text", Q(e.Text)}};
}

TMySub EventFromJson(const QJsonObject& o) {
  TMySub e;
  e.StyleName = S(o["StyleName"]);
  e.StartTime = o["StartTime"].toString().toLongLong();
  e.EndTime = o["EndTime"].toString().toLongLong();
  e.Font.fromString(o["Font"].toString());
  const QColor color(o["FontColor"].toString());
  // A missing or unreadable colour leaves the event's default in place.
  if (color.isValid()) e.FontColor = color;
  // An event without an alignment gets 2.
  e.Alignment = o["Alignment"].toInt(2);
  e.PlayResY = o["PlayResY"].toInt();
  e.Text = S(o["Text"]);
  return e;
}

QString ThumbnailToBase64(const QImage& picture) {
  if (picture.isNull()) return {};
  // The list is saved a few times a second while it changes; a picture is
  // encoded once. The cache is the UI thread's and forgets everything when full.
  static std::unordered_map<qint64, QString> encoded;
  // QImage changes its cache key when the pixels change, so an edited picture is encoded anew,
  // while copies that share the same data reuse the text.
  if (auto it = encoded.find(picture.cacheKey()); it != encoded.end()) return it->second;
  // Emptied before the insertion below, so the cache holds at most 4097 pictures.
  if (encoded.size() > 4096) encoded.clear();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return encoded[picture.cacheKey()] = QString::fromLatin1(png.toBase64());
}

// The source as it is on the disk now: size and modification time, or
// nothing when it cannot be read.
QJsonObject SourceIdentity(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return {};
  const auto time = fs::last_write_time(path, ec);
  if (ec) return {};
  return QJsonObject{{"Size", QString::number(size)},
                     {"Time", QString::number(time.time_since_epoch().count())}};
}

bool SameIdentity(const std::string& path, const QJsonObject& saved) {
  // Needed because a source that cannot be read gives an empty object as well: one missing both at
  // saving and now would otherwise compare as unchanged.
  if (saved.isEmpty()) return false;
  return SourceIdentity(path) == saved;
}

QJsonObject ItemToJson(const TDVDItem& item) {
  QJsonObject o;
  // 64-bit numbers go as text: a JSON double holds only 53 bits.
  for (const auto& f : kInts) o[f.Name] = item.*f.Member;
  for (const auto& f : kInt64s) o[f.Name] = QString::number(item.*f.Member);
  for (const auto& f : kDoubles) o[f.Name] = item.*f.Member;
  for (const auto& f : kBools) o[f.Name] = item.*f.Member;
  for (const auto& f : kTexts) o[f.Name] = Q(item.*f.Member);
  // The mark is decided again at every restore, from the source as it is then.
  if (item.StatusText == kSourceChangedText) o["StatusText"] = "";
  for (const auto& f : kLists) o[f.Name] = ListToJson(item.*f.Member);
  // The four numbers have no names in the file and are read back by place, so their order of left,
  // right, top, bottom is part of the format.
  o["CropBox"] = QJsonArray{item.CropBox.Left, item.CropBox.Right, item.CropBox.Top, item.CropBox.Bottom};
  QJsonArray events;
  for (const auto& e : item.SubtitleEvents) events.append(EventToJson(e));
  o["SubtitleEvents"] = events;
  QJsonArray sources;
  // Sources are written by this same function, so each one that is not itself merged carries its
  // own identity.
  for (const auto& s : item.MergeSources) sources.append(ItemToJson(*s));
  o["MergeSources"] = sources;
  o["Thumbnail"] = ThumbnailToBase64(item.Thumbnail);
  // A merged item gets no identity of its own; its sources are checked one by one instead.
  if (!item.Merged) o["SourceIdentity"] = SourceIdentity(item.SourcePath);
  return o;
}

std::unique_ptr<TDVDItem> ItemFromJson(const QJsonObject& o, int depth) {
  auto item = std::make_unique<TDVDItem>();
  // A missing key leaves the value the item was constructed with, so lists saved before a field
  // existed still load. A key with a value of the wrong type does not: it reads as 0, false or
  // empty text.
  for (const auto& f : kInts)
    if (o.contains(f.Name)) item.get()->*f.Member = o[f.Name].toInt();
  for (const auto& f : kInt64s)
    if (o.contains(f.Name)) item.get()->*f.Member = o[f.Name].toString().toLongLong();
  for (const auto& f : kDoubles)
    if (o.contains(f.Name)) item.get()->*f.Member = o[f.Name].toDouble();
  for (const auto& f : kBools)
    if (o.contains(f.Name)) item.get()->*f.Member = o[f.Name].toBool();
  for (const auto& f : kTexts)
    if (o.contains(f.Name)) item.get()->*f.Member = S(o[f.Name]);
  for (const auto& f : kLists) {
    auto& list = item.get()->*f.Member;
    for (const auto& v : o[f.Name].toArray()) list.push_back(S(v));
  }
  const QJsonArray box = o["CropBox"].toArray();
  // An array of any other length is ignored and the box keeps its default.
  if (box.size() == 4) item->CropBox = {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
  for (const auto& e : o["SubtitleEvents"].toArray())
    item->SubtitleEvents.push_back(EventFromJson(e.toObject()));
  // A merge holds sources, never merges: deeper nesting is not ours.
  if (depth == 0)
    for (const auto& s : o["MergeSources"].toArray())
      item->MergeSources.push_back(ItemFromJson(s.toObject(), depth + 1));
  const QByteArray png = QByteArray::fromBase64(o["Thumbnail"].toString().toLatin1());
  // A missing or empty picture text leaves the thumbnail null.
  if (!png.isEmpty()) item->Thumbnail.loadFromData(png, "PNG");
  // Keeps a damaged or missing duration from reaching the rest of the program as 0 or less; 1 is
  // also what the probe uses for an unknown length.
  if (item->Duration < 1) item->Duration = 1;
  return item;
}

// Identities are not kept on the item: they live in the file only.
QJsonObject SavedIdentity(const QJsonObject& o) { return o["SourceIdentity"].toObject(); }

}  // namespace

QByteArray TaskListToJson(const TaskList& list) {
  QJsonArray items;
  // A download in progress is left out, so it does not come back after a restart.
  for (const auto& item : list.items())
    if (!item->Downloading) items.append(ItemToJson(*item));
  const QJsonObject root{
      {"version", kTaskListFileVersion}, {"CurrentTask", list.CurrentTask}, {"items", items}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TaskListRead TaskListFromJson(const QByteArray& bytes) {
  TaskListRead r;
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
  // The refusals here and below return before any item is read, so a damaged result has an empty
  // Items list.
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
    r.Damaged = true;
    r.Error = "not a task list (" + parse.errorString().toStdString() + ")";
    return r;
  }
  const QJsonObject root = doc.object();
  const QJsonValue version = root["version"];
  if (!version.isDouble() || !root["items"].isArray()) {
    r.Damaged = true;
    r.Error = "not a task list";
    return r;
  }
  // toInt gives 0 for a number that is not whole, so a version such as 1.5 is refused here too.
  if (version.toInt() > kTaskListFileVersion || version.toInt() < 1) {
    r.Damaged = true;
    r.Error =
        "a task list of version " + std::to_string(version.toInt()) + ", which this program cannot read";
    return r;
  }
  for (const auto& v : root["items"].toArray()) {
    // An entry that is not an object is dropped and the rest of the list still loads.
    if (!v.isObject()) continue;
    const QJsonObject o = v.toObject();
    auto item = ItemFromJson(o, 0);
    // The identity comes from the JSON object, since the item does not hold it. A source that has
    // since been deleted counts as changed as well.
    if (!item->Merged && !SameIdentity(item->SourcePath, SavedIdentity(o)))
      item->StatusText = kSourceChangedText;
    for (size_t i = 0; i < item->MergeSources.size(); ++i) {
      // Index i fits both sides because ItemFromJson adds exactly one source per array element, in
      // order. One changed source is enough to mark the whole merge.
      const QJsonObject so = o["MergeSources"].toArray().at(qsizetype(i)).toObject();
      if (!SameIdentity(item->MergeSources[i]->SourcePath, SavedIdentity(so)))
        item->StatusText = kSourceChangedText;
    }
    r.Items.push_back(std::move(item));
  }
  return r;
}

void ReviewRestoredItems(std::vector<std::unique_ptr<TDVDItem>>& items, const std::string& output_folder) {
  for (auto& item : items) {
    // A changed source is unchecked rather than queued: its trim, crop and track choices were made
    // for other contents. The mark itself stays for the user to see.
    if (item->StatusText == kSourceChangedText) {
      item->Checked = false;
      item->Done = false;
      item->Progress = 0;
      continue;
    }
    if (item->Done) {
      std::error_code ec;
      const fs::path output = fs::path(output_folder) / (item->OutputName + item->OutputExt);
      // A finished item stays finished only while its output is there. If the file is gone, or
      // cannot be looked up, exists returns false and the item is checked again to be converted
      // anew.
      if (fs::exists(output, ec)) continue;
      item->Done = false;
      item->Checked = true;
    }
    // Whatever was running or had failed starts again from its beginning.
    if (!item->Done) {
      // The three are reset together, as they describe the same run; an item that was never
      // started passes through unchanged in effect.
      item->Progress = 0;
      item->ProgressPosition = 0;
      item->ProgressTotal = 0;
    }
  }
}

bool WriteFileAtomically(const std::string& path, const QByteArray& bytes, std::string* error) {
  // Lies in the same folder as the target, because rename replaces a file in one step only within
  // a file system. The process id keeps two running programs from writing to the same temporary
  // file.
  const std::string temporary = path + ".q" + std::to_string(getpid()) + ".tmp";
  auto fail = [&](const char* what) {
    // The message is built before the unlink, which could itself change errno. A null error
    // pointer means the caller wants only the result.
    if (error) *error = std::string(what) + " \"" + temporary + "\": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  };
  // O_TRUNC empties a leftover of the same name, so no old bytes remain behind a shorter list.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  qsizetype done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
    // offset 4096 with 5904 left. A call interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return fail("cannot write");
    }
    done += n;
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an empty or partial file.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("cannot flush");
  }
  if (::close(fd) != 0) return fail("cannot close");
  // Up to here the old list is untouched, so a failure in any earlier step loses only the new
  // version. Readers see either the whole old file or the whole new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot rename");
  return true;
}

}  // namespace tasks
