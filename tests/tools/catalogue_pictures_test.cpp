// The built-in catalogue against the menu it fills and the pictures drawn
// for it: on every page each icon reads differently, and each profile's
// picture shows what the profile makes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "picture_table.h"
#include "profiles/profile_catalogue.h"
#include "profiles/profile_menu_model.h"
#include "support/fixtures.h"

namespace {

profiles::ProfileCatalogue BuiltIn() {
  profiles::ProfileCatalogue c;
  EXPECT_TRUE(profiles::LoadCatalogue(testsupport::ProgramDir().string() + "/format.dat", c));
  return c;
}

const skin::PictureSpec* Picture(const std::string& name) {
  for (const skin::PictureSpec& s : skin::pictureTable())
    if (s.name.toStdString() == name) return &s;
  return nullptr;
}

// The container a badge names for an extension: the extension itself, but
// for the few whose file name is not the container's.
std::string ContainerOf(const std::string& ext) {
  static const std::map<std::string, std::string> other{{".rm10", "RM"}, {".vob", "DVD"}, {".svcd", "VCD"}};
  auto it = other.find(ext);
  if (it != other.end()) return it->second;
  std::string up;
  for (char ch : ext.substr(1)) up += char(std::toupper(static_cast<unsigned char>(ch)));
  return up;
}

TEST(CataloguePictures, EveryLabelOfAPageIsItsOwn) {
  profiles::ProfileCatalogue c = BuiltIn();
  profiles::ProfileMenuModel menu;
  menu.Build(c, {});
  for (size_t page = 2; page < menu.Pages().size(); ++page) {
    std::set<std::string> seen;
    ASSERT_FALSE(menu.Pages()[page].Icons.empty()) << menu.Pages()[page].Caption;
    for (const profiles::ProfileIcon& icon : menu.Pages()[page].Icons) {
      EXPECT_FALSE(icon.Label.empty()) << icon.Name;
      EXPECT_TRUE(seen.insert(icon.Label).second)
          << menu.Pages()[page].Caption << ": \"" << icon.Label << "\" twice (" << icon.Name << ")";
    }
  }
}

TEST(CataloguePictures, EveryProfileShowsAPictureOfItsOwnKind) {
  using skin::Art;
  for (const profiles::TFormat& f : BuiltIn().Profiles) {
    const skin::PictureSpec* pic = Picture(f.Picture);
    ASSERT_NE(pic, nullptr) << f.Name << ": no picture " << f.Picture;
    const bool audio_only = f.Width == 0 && f.Height == 0;
    if (audio_only)
      EXPECT_TRUE(pic->art == Art::Audio || pic->art == Art::Player) << f.Name << " shows " << f.Picture;
    else
      EXPECT_NE(pic->art, Art::Audio) << f.Name << " shows the audio picture " << f.Picture;
    // A format badge names the profile's own container.
    if (pic->art == Art::Video || pic->art == Art::HdVideo || pic->art == Art::Audio ||
        pic->art == Art::Disc) {
      EXPECT_EQ(pic->tileText.toStdString(), ContainerOf(f.Ext)) << f.Name << " shows " << f.Picture;
    }
  }
}

}  // namespace
