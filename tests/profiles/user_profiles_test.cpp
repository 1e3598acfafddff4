/*
 * Saves user profiles into a User.ini in a temporary folder, loads them back, and checks both the
 * file and the in-memory list. Profiles holds the catalogue entries first, up to CatalogueHigh,
 * and the user profiles after them, newest first. Each save takes Save_1 and pushes the older
 * sections up by one, with room for 18. Several tests then call Restarted, which reads the same
 * file into a fresh catalogue, so that what they compare came from disk. Indexes kept outside the
 * catalogue need FollowShift after a save.
 */
#include "profiles/user_profiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "profiles/quality.h"
#include "support/fixtures.h"

using namespace profiles;

namespace {

// A catalogue of three entries (indexes 0..2) with distinct pictures and
// extensions, so copies of a base are easy to recognise.
ProfileCatalogue SmallCatalogue() {
  ProfileCatalogue c;
  const char* names[] = {"MP4", "AVI", "MKV"};
  for (int i = 0; i < 3; ++i) {
    TFormat f;
    f.Name = std::string(names[i]) + " Video";
    f.Ext = "." + std::string(names[i]);
    f.ShortName = names[i];
    f.Picture = names[i];
    // Nonzero, so the categoryid of 0 expected on user profiles cannot be the base's value carried
    // over.
    f.categoryid = 2;
    f.SizeList = "640*480";
    f.Width = 640;
    f.Height = 480;
    f.Frame_Rate = 25;
    c.Profiles.push_back(f);
  }
  // This is the last catalogue index, not a count, so user profiles start at index 3. It must
  // change along with the number of entries pushed above, or UserNames would list catalogue
  // entries or miss user ones.
  c.CatalogueHigh = 2;
  return c;
}

// Fills the fields a save takes from its caller. Ext, Picture and SizeList stay unset because a
// saved profile gets them from its base. Interpolation, ResizeStyle and Zoom hold 1, 2 and 3, so
// mixing up their keys would fail the comparison after a reload.
TFormat Values(int width, double frame_rate) {
  TFormat v;
  v.Width = width;
  v.Height = 360;
  v.Video_Bitrate = 900000;
  v.Frame_Rate = frame_rate;
  v.Sample_Rate = 48000;
  v.Audio_Bitrate = 160000;
  v.Channels = 2;
  v.Interpolation = 1;
  v.ResizeStyle = 2;
  v.Zoom = 3;
  v.AudioEncoder = "aac";
  v.VideoEncoder = "libx264";
  v.Norm = 1;
  v.Formate = 7;
  return v;
}

// Lists the names behind the catalogue in memory order. The 1 is added before the cast, so a
// CatalogueHigh of -1 would start at 0 instead of wrapping round.
std::vector<std::string> UserNames(const ProfileCatalogue& c) {
  std::vector<std::string> out;
  for (size_t i = size_t(c.CatalogueHigh + 1); i < c.Profiles.size(); ++i) out.push_back(c.Profiles[i].Name);
  return out;
}

// Starts from a new catalogue, so nothing an earlier save left in memory can hide a value missing
// from the file.
ProfileCatalogue Restarted(const settings::IniFile& ini) {
  ProfileCatalogue c = SmallCatalogue();
  LoadUserProfiles(ini, c);
  return c;
}

TEST(UserProfiles, NineteenthSaveDropsTheOldestFromFileAndMemory) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  // The bases cycle through 1, 2, 0, and the width ties each record to its name: P2 has width 102,
  // which shows later that a section moved as a whole.
  for (int n = 1; n <= 19; ++n) SaveUserProfile(ini, c, n % 3, "P" + std::to_string(n), Values(100 + n, 25));

  std::vector<std::string> want;
  // Nineteen saves against 18 places leave P19 down to P2; P1 is the one dropped.
  for (int n = 19; n >= 2; --n) want.push_back("P" + std::to_string(n));
  EXPECT_EQ(UserNames(c), want);
  EXPECT_EQ(ini.ReadText("Save_1", "Name", ""), "P19");
  EXPECT_EQ(ini.ReadText("Save_18", "Name", ""), "P2");
  EXPECT_EQ(ini.ReadInteger("Save_18", "Width", 0), 102);
  // The oldest record has to be dropped, not pushed on into a nineteenth section.
  EXPECT_FALSE(ini.HasKey("Save_19", "Index"));
  EXPECT_EQ(UserNames(Restarted(ini)), want);
}

TEST(UserProfiles, SurviveARestartInTheSameOrderWithEveryValue) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  SaveUserProfile(ini, c, 1, "first", Values(320, 25));
  SaveUserProfile(ini, c, 2, "", Values(480, 30));  // an empty name is kept as it is
  SaveUserProfile(ini, c, 0, "third", Values(720, 50));

  ProfileCatalogue r = Restarted(ini);
  ASSERT_EQ(r.Profiles.size(), c.Profiles.size());
  EXPECT_EQ(UserNames(r), (std::vector<std::string>{"third", "", "first"}));
  // Index 3 is the first user profile. The save path built a and the load path built b, so a field
  // handled by only one of them shows up here.
  for (size_t i = 3; i < r.Profiles.size(); ++i) {
    const TFormat &a = c.Profiles[i], &b = r.Profiles[i];
    EXPECT_EQ(b.categoryid, 0);
    EXPECT_EQ(a.categoryid, 0);
    EXPECT_EQ(b.Ext, a.Ext);
    EXPECT_EQ(b.Picture, a.Picture);
    EXPECT_EQ(b.SizeList, a.SizeList);
    EXPECT_EQ(b.Width, a.Width);
    EXPECT_EQ(b.Height, a.Height);
    EXPECT_EQ(b.Video_Bitrate, a.Video_Bitrate);
    EXPECT_EQ(b.Frame_Rate, a.Frame_Rate);
    EXPECT_EQ(b.Sample_Rate, a.Sample_Rate);
    EXPECT_EQ(b.Audio_Bitrate, a.Audio_Bitrate);
    EXPECT_EQ(b.Channels, a.Channels);
    EXPECT_EQ(b.Interpolation, a.Interpolation);
    EXPECT_EQ(b.ResizeStyle, a.ResizeStyle);
    EXPECT_EQ(b.Zoom, a.Zoom);
    EXPECT_EQ(b.AudioEncoder, a.AudioEncoder);
    EXPECT_EQ(b.VideoEncoder, a.VideoEncoder);
    EXPECT_EQ(b.Norm, a.Norm);
    EXPECT_EQ(b.Formate, a.Formate);
  }
  // Ext comes from the base that the stored Index names: "third" was saved from 0 and the unnamed
  // profile from 2.
  EXPECT_EQ(r.Profiles[3].Ext, ".MP4");
  EXPECT_EQ(r.Profiles[4].Ext, ".MKV");
  EXPECT_EQ(ini.ReadText("Save_1", "Icon", ""), "MP4");
}

TEST(UserProfiles, AFractionalFrameRateSurvivesEveryShift) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  SaveUserProfile(ini, c, 0, "ntsc", Values(640, 29.97));
  // Five later saves move "ntsc" from Save_1 to Save_6. A shift that rounded the rate or passed it
  // through an integer would lose the 29.97.
  for (int n = 0; n < 5; ++n) SaveUserProfile(ini, c, 1, "later", Values(320, 23.976));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Save_6", "Frame_Rate", 0), 29.97);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Save_5", "Frame_Rate", 0), 23.976);
  ProfileCatalogue r = Restarted(ini);
  EXPECT_DOUBLE_EQ(r.Profiles.back().Frame_Rate, 29.97);
  EXPECT_EQ(r.Profiles.back().Name, "ntsc");
}

TEST(UserProfiles, AProfileSavedFromAUserProfileRestsOnItsCatalogueBase) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  SaveUserProfile(ini, c, 2, "mine", Values(400, 25));  // index 3, base 2
  EXPECT_EQ(UserProfileBase(ini, c, 3), 2);
  // Index 3 is itself a user profile here. The stored Index must be its base 2, since a user index
  // would point at another profile after the next save.
  SaveUserProfile(ini, c, 3, "mine again", Values(404, 25));
  // The default of -9 is no valid index, so a missing key fails the check too.
  EXPECT_EQ(ini.ReadInteger("Save_1", "Index", -9), 2);
  EXPECT_EQ(c.Profiles[3].Ext, ".MKV");

  ProfileCatalogue r = Restarted(ini);
  EXPECT_EQ(r.Profiles[3].Name, "mine again");
  EXPECT_EQ(r.Profiles[3].Ext, ".MKV");
  EXPECT_EQ(r.Profiles[3].Width, 404);
  // "mine" has moved from index 3 to 4, and its base is still found after the restart.
  EXPECT_EQ(UserProfileBase(ini, r, 4), 2);
}

TEST(UserProfiles, IndexesFollowTheShiftAndTheDroppedProfileLeavesItsPlace) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  settings::SettingsStore store(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  // Fills all 18 places. Only the first save uses base 1, so the fallback for the dropped profile
  // can be told apart from the base of the others.
  for (int n = 0; n < 18; ++n)
    SaveUserProfile(ini, c, n == 0 ? 1 : 0, "P" + std::to_string(n), Values(200, 25));
  // The oldest user profile is the last record, saved from base 1.
  int oldest = int(c.Profiles.size()) - 1, newest = 3;
  // With 3 catalogue and 18 user entries, newest is 3 and oldest is 20. Recent slot 3 gets
  // catalogue index 2, which lies below the shifted range and must not move.
  c.CurrentProfile = newest;
  store.SetDefaultProfile(oldest);
  store.SetRecent(1, newest);
  store.SetRecent(2, oldest);
  store.SetRecent(3, 2);

  UserProfileShift shift = SaveUserProfile(ini, c, 0, "new", Values(200, 25));
  // The save never sees the store, so the default and recent indexes stay out of date until the
  // returned shift is applied to them.
  FollowShift(store, shift);
  EXPECT_EQ(c.CurrentProfile, newest + 1);
  EXPECT_EQ(c.Profiles[size_t(c.CurrentProfile)].Name, "P17");
  EXPECT_EQ(store.Recent(1), newest + 1);
  // A recent slot whose profile was dropped becomes -1, the value of an unused slot, whereas the
  // default falls back to a base.
  EXPECT_EQ(store.Recent(2), -1);
  EXPECT_EQ(store.Recent(3), 2);
  EXPECT_EQ(store.DefaultProfile(), 1);  // the dropped profile's base
}

TEST(UserProfiles, LoadingSkipsEmptySectionsAndToleratesBadValues) {
  testsupport::TempDir dir;
  {
    // The inner block closes the stream, so the text is on disk before the loader opens the file.
    std::ofstream f(dir.file("User.ini"));
    f << "[Save_1]\nIndex=-1\nName=gone\n"
         "[Save_2]\nIndex=1\nName=kept\nWidth=abc\nFrame_Rate=12.5\n"
         "[Save_3]\nIndex=40\nName=orphan\nWidth=320\nHeight=240\n";
  }
  ProfileCatalogue c = SmallCatalogue();
  EXPECT_EQ(LoadUserProfiles(UserIni(dir.path().string() + "/"), c), 2);
  ASSERT_EQ(c.Profiles.size(), 5u);
  // Loading leaves no gap for the empty Save_1, so Save_2 lands at index 3, not 4.
  EXPECT_EQ(c.Profiles[3].Name, "kept");
  EXPECT_EQ(c.Profiles[3].Ext, ".AVI");
  EXPECT_EQ(c.Profiles[3].Width, -1);
  EXPECT_DOUBLE_EQ(c.Profiles[3].Frame_Rate, 12.5);
  EXPECT_EQ(c.Profiles[4].Name, "orphan");
  // No catalogue entry has index 40. The profile is still loaded with its own values, but has no
  // base to give it an extension.
  EXPECT_EQ(c.Profiles[4].Ext, "");
  EXPECT_EQ(c.Profiles[4].Width, 320);

  ProfileCatalogue none = SmallCatalogue();
  EXPECT_EQ(LoadUserProfiles(UserIni(dir.file("missing") + "/"), none), 0);
}

// A hand-edited or damaged User.ini must not hand the encoder values no
// profile may hold: each such value falls back to "as the source".
TEST(UserProfiles, StoredValuesOutsideWhatAProfileHoldsReadAsTheSource) {
  // Each row stores one value. Accepted rows such as Width 1920 keep a loader that answers -1 to
  // everything from passing. The "nan" row matters because NaN compares false with both bounds, so
  // a plain "below or above" test would let it through.
  struct Case {
    const char* key;
    const char* stored;
    double expected;  // the field after loading
  } cases[] = {
      {"Width", "100000", -1},
      {"Width", "8", -1},
      {"Width", "1920", 1920},
      {"Video_Bitrate", "5", -1},
      {"Video_Bitrate", "800000", 800000},
      {"Frame_Rate", "1e300", -1},
      {"Frame_Rate", "nan", -1},
      {"Frame_Rate", "0.5", -1},
      {"Frame_Rate", "29.97", 29.97},
      {"Sample_Rate", "-44100", -1},
      {"Sample_Rate", "44100", 44100},
      {"Audio_Bitrate", "99999999999", -1},
      {"Channels", "1000", -1},
      {"Channels", "6", 6},
      {"Norm", "7", -1},
      {"Norm", "2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    // A new folder for each row keeps one case's file from reaching the next.
    testsupport::TempDir dir;
    {
      std::ofstream f(dir.file("User.ini"));
      f << "[Save_1]\nIndex=0\nName=mine\nHeight=360\n" << c.key << "=" << c.stored << "\n";
    }
    ProfileCatalogue cat = SmallCatalogue();
    ASSERT_EQ(LoadUserProfiles(UserIni(dir.path().string() + "/"), cat), 1);
    const TFormat& p = cat.Profiles[3];
    const std::string key = c.key;
    // Widens fields of different types to double for a single comparison. The last branch takes
    // Norm for any key not named above it, so a new key in the table needs its own branch here.
    const double got = key == "Width"           ? p.Width
                       : key == "Video_Bitrate" ? double(p.Video_Bitrate)
                       : key == "Frame_Rate"    ? p.Frame_Rate
                       : key == "Sample_Rate"   ? double(p.Sample_Rate)
                       : key == "Audio_Bitrate" ? double(p.Audio_Bitrate)
                       : key == "Channels"      ? p.Channels
                                                : p.Norm;
    EXPECT_DOUBLE_EQ(got, c.expected);
  }
}

}  // namespace

TEST(UserProfiles, GoByTheUsersNameOnceSavedAndAfterARestart) {
  testsupport::TempDir dir;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = SmallCatalogue();
  SaveUserProfile(ini, c, 1, "", Values(320, 25));
  SaveUserProfile(ini, c, 0, "Phone clips", Values(480, 25));
  // The saved and the reloaded catalogue go through the same checks, since both paths have to set
  // ShortName. Index 3 is "Phone clips" from base 0, and index 4 is the unnamed profile from base
  // 1.
  for (const ProfileCatalogue& cat : {c, Restarted(ini)}) {
    ASSERT_EQ(cat.Profiles.size(), 5u);
    EXPECT_EQ(cat.Profiles[3].ShortName, "Phone clips");
    EXPECT_EQ(cat.Profiles[3].Picture, "MP4");
    // An empty name leaves the base's short name, never an empty label.
    EXPECT_EQ(cat.Profiles[4].ShortName, "AVI");
  }
}

namespace {

// A User.ini written before the quality existed loads as it did, without a
// quality; a saved quality survives a restart and the shifts of later saves,
// and a profile without one writes no Quality key.
TEST(UserProfiles, QualityIsAnOptionalKeyThatOldFilesLack) {
  testsupport::TempDir dir;
  const std::string old_text =
      "[Save_1]\nIndex=2\nName=Old one\ncategoryid=0\nIcon=MKV\nWidth=640\nHeight=360\nVideo_Bitrate=900000\n"
      "Frame_Rate=25\nSample_Rate=48000\nAudio_Bitrate=160000\nChannels=2\nInterpolation=1\nResizeStyle=2\n"
      "Zoom=3\nAudioEncoder=aac\nVideoEncoder=libx264\nNorm=1\nFormate=7\n";
  // The temporary stream closes at the end of this statement, before the file is read.
  std::ofstream(dir.path() / "User.ini") << old_text;
  settings::IniFile ini = UserIni(dir.path().string() + "/");
  ProfileCatalogue c = Restarted(ini);
  ASSERT_EQ(UserNames(c), std::vector<std::string>{"Old one"});
  // This refers into c.Profiles, which the saves below change, so it must not be used after them.
  const TFormat& old = c.Profiles.back();
  EXPECT_EQ(old.Quality, kQualityNone);
  EXPECT_EQ(old.Video_Bitrate, 900000);
  EXPECT_EQ(old.Width, 640);
  EXPECT_EQ(old.VideoEncoder, "libx264");
  EXPECT_EQ(old.Ext, ".MKV");

  TFormat small = Values(320, 25);
  small.Quality = kQualitySmall;
  SaveUserProfile(ini, c, 0, "Small", small);
  SaveUserProfile(ini, c, 1, "Rate", Values(480, 25));
  // After two saves "Rate" is in Save_1, "Small" in Save_2 and "Old one" in Save_3. The quality is
  // stored as a word, not as a number.
  EXPECT_EQ(ini.ReadText("Save_2", "Quality", ""), "small");
  EXPECT_FALSE(ini.HasKey("Save_1", "Quality"));
  EXPECT_FALSE(ini.HasKey("Save_3", "Quality")) << "the old section gained a key when it moved";
  ProfileCatalogue again = Restarted(ini);
  ASSERT_EQ(UserNames(again), (std::vector<std::string>{"Rate", "Small", "Old one"}));
  EXPECT_EQ(again.Profiles[4].Quality, kQualitySmall);
  EXPECT_EQ(again.Profiles[3].Quality, kQualityNone);
  EXPECT_EQ(again.Profiles[5].Quality, kQualityNone);

  ini.WriteText("Save_2", "Quality", "best");  // a hand edit the program never writes
  EXPECT_EQ(Restarted(ini).Profiles[4].Quality, kQualityNone);
}

}  // namespace
