#pragma once
// User profiles: output values the user saved under a name of his own, kept
// newest first in User.ini ("Save_1" .. "Save_18") and appended to the
// catalogue after CatalogueHigh. Main thread only.
#include <string>

#include "profiles/profile_catalogue.h"
#include "settings/ini_file.h"
#include "settings/settings_store.h"

namespace profiles {

inline constexpr int kUserProfileCount = 18;

// User.ini of a settings folder (with its trailing "/"): UserFolders::Config.
settings::IniFile UserIni(const std::string& settings_folder);

// Appends the user profiles of `user_ini` to `catalogue`, newest first.
// A section whose Index is -1 (or missing) is empty and skipped; a base
// index inside the catalogue gives the record the base's fields first, any
// other base leaves them empty. Returns the number appended. A missing or
// unreadable file appends nothing.
int LoadUserProfiles(const settings::IniFile& user_ini, ProfileCatalogue& catalogue);

// The catalogue entry a profile rests on: itself for a catalogue entry; for
// a user profile the base it was saved from, found in User.ini. -1 when the
// index is not a profile.
int UserProfileBase(const settings::IniFile& user_ini, const ProfileCatalogue& catalogue, int index);

// How indexes into the catalogue move when a user profile is saved: the
// user profiles shift one place towards the end and, with eighteen already,
// the oldest is dropped.
struct UserProfileShift {
  int CatalogueHigh = -1;
  int OldEnd = 0;        // catalogue size before the save
  bool Dropped = false;  // the oldest user profile fell off
  int DroppedBase = -1;  // that profile's catalogue base, -1 when none

  // The new index of profile `old`; -1 for the dropped profile. Indexes that
  // are no user profile stay as they are.
  int Map(int old) const;
  // As Map, but the dropped profile gives its base (or 0): for holders that
  // must keep naming some profile.
  int MapOrBase(int old) const;
};

// Saves `values` (the output values of a task item: Width, Height,
// Video_Bitrate, Frame_Rate, Sample_Rate, Audio_Bitrate, Channels,
// Interpolation, ResizeStyle, Zoom, AudioEncoder, VideoEncoder, Norm,
// Formate) as the newest user profile named `name`, taken from profile
// `profile_index`. In User.ini every section moves one place down (the
// eighteenth is lost) and Save_1 gets the new one; in memory the user
// profiles move the same way and the new record, a copy of the base with
// the values, becomes CatalogueHigh + 1. A profile saved from a user profile
// stores that profile's own catalogue base, so it loads again after a
// restart. CurrentProfile follows its profile. Returns the shift, for the
// holders of other indexes (task items, the recent list) to follow.
UserProfileShift SaveUserProfile(const settings::IniFile& user_ini, ProfileCatalogue& catalogue,
                                 int profile_index, const std::string& name, const TFormat& values);

// Moves the indexes kept in Se001.ini (ProFiles/Default and the recent
// list) along with a save; a dropped profile leaves an empty recent place.
void FollowShift(const settings::SettingsStore& store, const UserProfileShift& shift);

}  // namespace profiles
