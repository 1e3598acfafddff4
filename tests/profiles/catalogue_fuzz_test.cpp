// Damaged catalogues: whatever is cut, doubled or garbled, the parser either
// accepts the file or refuses it; it never crashes or runs away.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "profiles/profile_catalogue.h"
#include "support/fixtures.h"

namespace {

std::string ShippedCatalogue() {
  std::ifstream in(testsupport::ProgramDir() / "format.dat", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Mutate(std::string text, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 4);
  for (int n = 0; n < 1 + int(rng() % 4); ++n) {
    if (text.empty()) break;
    size_t at = rng() % text.size();
    switch (kind(rng)) {
      case 0:  // drop a stretch
        text.erase(at, rng() % 400);
        break;
      case 1:  // repeat a stretch
        text.insert(at, text.substr(at, rng() % 400));
        break;
      case 2:  // flip a byte
        text[at] = char(rng());
        break;
      case 3:  // drop a quote or a bracket of the markup
        for (size_t i = at; i < text.size(); ++i)
          if (text[i] == '"' || text[i] == '<' || text[i] == '>') {
            text.erase(i, 1);
            break;
          }
        break;
      default:  // cut the file short
        text.resize(at);
        break;
    }
  }
  return text;
}

TEST(CatalogueFuzz, DamagedFilesParseOrFailCleanly) {
  const std::string original = ShippedCatalogue();
  ASSERT_FALSE(original.empty());
  std::mt19937 rng(20261218);
  int accepted = 0, refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<profiles::TFormat> out;
    std::string error;
    if (profiles::ParseCatalogue(Mutate(original, rng), out, &error)) {
      ++accepted;
      // Pages in order, later additions after the earlier records.
      for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE(std::pair(out[i - 1].Added, out[i - 1].categoryid),
                  std::pair(out[i].Added, out[i].categoryid));
    } else {
      ++refused;
      EXPECT_TRUE(out.empty());
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
