/*
 * Keeps the user's saved profiles in step in two places: the "Save_N" sections of an ini file and
 * the tail of the catalogue's vector after CatalogueHigh. Values pass between the two as a
 * Section, which is range checked on reading and then laid over a copy of the base profile. Saving
 * looks up the bases while file and vector still agree, then moves the sections, writes "Save_1"
 * and inserts the record at the matching place. User profiles change their index with a save, so
 * holders of indexes must apply the returned shift exactly once.
 */
#include "profiles/user_profiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "profiles/quality.h"
#include "profiles/value_ranges.h"

namespace profiles {
namespace {

// One "Save_N" section as it stands in the file, every key with its default.
struct Section {
  // -1 marks an empty section; the loader and the base lookup test this key before they use
  // anything else of the section.
  int Index = -1;
  std::string Name;
  int categoryid = -1;
  std::string Icon;
  int Width = -1, Height = -1;
  int64_t Video_Bitrate = -1;
  double Frame_Rate = -1.0;
  int64_t Sample_Rate = -1;
  int64_t Audio_Bitrate = -1;
  int Channels = -1, Interpolation = -1, ResizeStyle = -1, Zoom = -1;
  std::string AudioEncoder, VideoEncoder;
  int Norm = -1, Formate = -1;
  int Quality = kQualityNone;  // optional key: written only when there is a choice
};

std::string SectionName(int n) { return "Save_" + std::to_string(n); }

// A stored value outside what a profile may hold reads as "as the source",
// as a missing one does: the file is the user's, and a hand edit or a damaged
// file must not reach the encoder.
template <typename Int>
Int Checked(Int v, const ValueRange& range) {
  // A width of 9000 lies above 8192 and becomes -1, while 0 and -1 are special values of
  // kSizeRange and pass unchanged.
  return range.Holds(v) ? v : Int(-1);
}

// Every key of a section, named once, in the order it is written; the
// reader's defaults are the record's.
using Field = std::variant<int Section::*, int64_t Section::*, double Section::*, std::string Section::*>;
struct Key {
  const char* name;
  Field field;
};
// Written only when there is a choice, as its word.
constexpr const char* kQualityKey = "Quality";
// Reader and writer both walk this table, so a new row is stored and loaded alike, but its value
// reaches a profile only when Overlay and SaveUserProfile copy it too. Quality stays out because
// it is stored as a word and may be absent.
const Key kKeys[] = {
    {"Index", &Section::Index},
    {"Name", &Section::Name},
    {"categoryid", &Section::categoryid},
    {"Icon", &Section::Icon},
    {"Width", &Section::Width},
    {"Height", &Section::Height},
    {"Video_Bitrate", &Section::Video_Bitrate},
    {"Frame_Rate", &Section::Frame_Rate},
    {"Sample_Rate", &Section::Sample_Rate},
    {"Audio_Bitrate", &Section::Audio_Bitrate},
    {"Channels", &Section::Channels},
    {"Interpolation", &Section::Interpolation},
    {"ResizeStyle", &Section::ResizeStyle},
    {"Zoom", &Section::Zoom},
    {"AudioEncoder", &Section::AudioEncoder},
    {"VideoEncoder", &Section::VideoEncoder},
    {"Norm", &Section::Norm},
    {"Formate", &Section::Formate},
};

// Joins the lambdas' call operators into one overload set, so that std::visit picks the ini call
// by the type of the member; a Field type without a lambda of its own does not compile.
template <class... F>
struct Visit : F... {
  using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;

Section ReadSection(const settings::IniFile& ini, int n) {
  const std::string s = SectionName(n);
  const Section d;
  Section v;
  for (const Key& k : kKeys)
    std::visit(Visit{[&](int Section::*f) { v.*f = ini.ReadInteger(s, k.name, d.*f); },
                     [&](int64_t Section::*f) { v.*f = ini.ReadInt64(s, k.name, d.*f); },
                     [&](double Section::*f) { v.*f = ini.ReadFloat(s, k.name, d.*f); },
                     [&](std::string Section::*f) { v.*f = ini.ReadText(s, k.name, d.*f); }},
               k.field);
  v.Width = Checked(v.Width, kSizeRange);
  v.Height = Checked(v.Height, kSizeRange);
  // Only 0 x 0 means audio only. A stored 0 x 720 passes both range checks above, yet is neither a
  // size nor audio only, so both sides go back to -1.
  if ((v.Width == 0) != (v.Height == 0)) v.Width = v.Height = -1;
  v.Video_Bitrate = Checked(v.Video_Bitrate, kVideoBitrateRange);
  // The range counts thousandths: 29.97 becomes 29970 and holds, 0.5 becomes 500 and reads as -1.
  // NaN and infinity are refused first and the clamp comes before llround, whose result is
  // unspecified for a value that does not fit.
  if (!std::isfinite(v.Frame_Rate) ||
      !kFrameRateRange.Holds(std::llround(std::clamp(v.Frame_Rate, -1.0, 1e9) * 1000)))
    v.Frame_Rate = -1.0;
  v.Sample_Rate = Checked(v.Sample_Rate, kSampleRateRange);
  v.Audio_Bitrate = Checked(v.Audio_Bitrate, kAudioBitrateRange);
  v.Channels = Checked(v.Channels, kChannelsRange);
  if (!kNormRange.Holds(v.Norm)) v.Norm = -1;
  v.Quality = QualityOfWord(ini.ReadText(s, kQualityKey, ""));
  return v;
}

void WriteSection(const settings::IniFile& ini, int n, const Section& v) {
  const std::string s = SectionName(n);
  for (const Key& k : kKeys)
    std::visit(Visit{[&](int Section::*f) { ini.WriteInteger(s, k.name, v.*f); },
                     [&](int64_t Section::*f) { ini.WriteInteger(s, k.name, v.*f); },
                     [&](double Section::*f) { ini.WriteFloat(s, k.name, v.*f); },
                     [&](std::string Section::*f) { ini.WriteText(s, k.name, v.*f); }},
               k.field);
  // The section may still hold the word of the profile it stored before, so without a choice the
  // key has to go, or the old quality would come back at the next load. Quality indexes
  // kQualityWords and must lie within 0 to 3.
  if (v.Quality != kQualityNone)
    ini.WriteText(s, kQualityKey, kQualityWords[v.Quality]);
  else if (ini.HasKey(s, kQualityKey))
    ini.EraseKey(s, kQualityKey);
}

// The fields a section gives a profile record.
void Overlay(TFormat& f, const Section& v) {
  // What is not assigned here, such as Ext, Picture and the value lists, stays as the caller's
  // record had it, normally copied from the base.
  f.Name = v.Name;
  // The short name labels the profile on the format button, in the menu and
  // in the summary: a user profile goes by the user's own name there.
  if (!v.Name.empty()) f.ShortName = v.Name;
  f.categoryid = v.categoryid;
  f.Width = v.Width;
  f.Height = v.Height;
  f.Video_Bitrate = v.Video_Bitrate;
  f.Frame_Rate = v.Frame_Rate;
  f.Sample_Rate = v.Sample_Rate;
  f.Audio_Bitrate = v.Audio_Bitrate;
  f.Channels = v.Channels;
  f.Interpolation = v.Interpolation;
  f.ResizeStyle = v.ResizeStyle;
  f.Zoom = v.Zoom;
  f.AudioEncoder = v.AudioEncoder;
  f.VideoEncoder = v.VideoEncoder;
  f.Norm = v.Norm;
  f.Formate = v.Formate;
  f.Quality = v.Quality;
}

bool IsCatalogueEntry(const ProfileCatalogue& c, int index) {
  return index >= 0 && index <= c.CatalogueHigh && c.Valid(index);
}

// CatalogueHigh is the last catalogue index, not a count: with 99 there and 103 profiles in all, 3
// are the user's.
int UserCount(const ProfileCatalogue& c) { return int(c.Profiles.size()) - (c.CatalogueHigh + 1); }

}  // namespace

settings::IniFile UserIni(const std::string& settings_folder) {
  return settings::IniFile(settings_folder + "User.ini");
}

int LoadUserProfiles(const settings::IniFile& user_ini, ProfileCatalogue& catalogue) {
  int added = 0;
  for (int n = 1; n <= kUserProfileCount; ++n) {
    if (user_ini.ReadInteger(SectionName(n), "Index", -1) == -1) continue;
    Section v = ReadSection(user_ini, n);
    // A base must be a catalogue entry, because the index of a user profile moves with later
    // saves.
    TFormat f = IsCatalogueEntry(catalogue, v.Index) ? catalogue.Profiles[size_t(v.Index)] : TFormat{};
    Overlay(f, v);
    catalogue.Profiles.push_back(std::move(f));
    ++added;
  }
  return added;
}

int UserProfileBase(const settings::IniFile& user_ini, const ProfileCatalogue& catalogue, int index) {
  if (!catalogue.Valid(index)) return -1;
  if (index <= catalogue.CatalogueHigh) return index;
  // The k-th user profile in memory is the k-th non-empty section, as loaded.
  int k = index - catalogue.CatalogueHigh - 1;
  for (int n = 1; n <= kUserProfileCount; ++n) {
    int base = user_ini.ReadInteger(SectionName(n), "Index", -1);
    if (base == -1) continue;
    // With CatalogueHigh 99, index 101 gives k = 1: if Save_2 is empty, Save_1 counts k down to 0
    // and Save_3 is the match.
    if (k-- == 0) return base;
  }
  return -1;
}

// With CatalogueHigh 99, OldEnd 118 and Dropped set, 99 stays, 100 becomes 101 and 117, the
// oldest, becomes -1.
int UserProfileShift::Map(int old) const {
  if (old <= CatalogueHigh || old >= OldEnd) return old;
  if (Dropped && old == OldEnd - 1) return -1;
  return old + 1;
}

// An index that was -1 before the save stays -1; only the dropped profile is replaced by its base.
int UserProfileShift::MapOrBase(int old) const {
  int v = Map(old);
  if (v != -1 || old == -1) return v;
  return DroppedBase >= 0 && DroppedBase <= CatalogueHigh ? DroppedBase : 0;
}

UserProfileShift SaveUserProfile(const settings::IniFile& user_ini, ProfileCatalogue& catalogue,
                                 int profile_index, const std::string& name, const TFormat& values) {
  UserProfileShift shift;
  shift.CatalogueHigh = catalogue.CatalogueHigh;
  shift.OldEnd = int(catalogue.Profiles.size());
  shift.Dropped = UserCount(catalogue) >= kUserProfileCount;
  // UserProfileBase matches positions in memory to sections in the file, so this lookup and the
  // next must run before either of them moves.
  if (shift.Dropped) shift.DroppedBase = UserProfileBase(user_ini, catalogue, shift.OldEnd - 1);

  int base = UserProfileBase(user_ini, catalogue, profile_index);
  if (base == -1) base = profile_index;
  const TFormat* origin = IsCatalogueEntry(catalogue, base) ? &catalogue.Profiles[size_t(base)]
                          : catalogue.Valid(profile_index)  ? &catalogue.Profiles[size_t(profile_index)]
                                                            : nullptr;
  // A copy, because the vector changes below and would leave origin dangling.
  TFormat record = origin ? *origin : TFormat{};

  // Runs from the end, 17 to 18 first and 1 to 2 last, so that each section is copied before it is
  // overwritten. A moved section passes through ReadSection, so its out of range values are
  // written back as -1.
  for (int n = kUserProfileCount - 1; n >= 1; --n) {
    // A section never written moves as one erase instead of eighteen writes.
    if (user_ini.HasKey(SectionName(n), "Index"))
      WriteSection(user_ini, n + 1, ReadSection(user_ini, n));
    else if (user_ini.HasKey(SectionName(n + 1), "Index"))
      user_ini.EraseSection(SectionName(n + 1));
  }
  Section v;
  v.Index = base;
  v.Name = name;
  v.categoryid = 0;
  v.Icon = record.Picture;
  v.Width = values.Width;
  v.Height = values.Height;
  v.Video_Bitrate = values.Video_Bitrate;
  v.Frame_Rate = values.Frame_Rate;
  v.Sample_Rate = values.Sample_Rate;
  v.Audio_Bitrate = values.Audio_Bitrate;
  v.Channels = values.Channels;
  v.Interpolation = values.Interpolation;
  v.ResizeStyle = values.ResizeStyle;
  v.Zoom = values.Zoom;
  v.AudioEncoder = values.AudioEncoder;
  v.VideoEncoder = values.VideoEncoder;
  v.Norm = values.Norm;
  v.Formate = values.Formate;
  v.Quality = values.Quality;
  WriteSection(user_ini, 1, v);

  Overlay(record, v);
  if (shift.Dropped) catalogue.Profiles.pop_back();
  // The first place after the catalogue matches Save_1, which keeps memory and file in the same
  // newest-first order.
  catalogue.Profiles.insert(catalogue.Profiles.begin() + (catalogue.CatalogueHigh + 1), std::move(record));
  catalogue.CurrentProfile = shift.MapOrBase(catalogue.CurrentProfile);
  return shift;
}

void FollowShift(const settings::SettingsStore& store, const UserProfileShift& shift) {
  int def = store.DefaultProfile();
  // The default must go on naming a profile and takes the base of a dropped one, while a recent
  // place may become -1.
  if (shift.MapOrBase(def) != def) store.SetDefaultProfile(shift.MapOrBase(def));
  for (int n = 1; n <= settings::SettingsStore::kRecentCount; ++n) {
    int r = store.Recent(n);
    if (shift.Map(r) != r) store.SetRecent(n, shift.Map(r));
  }
}

}  // namespace profiles
