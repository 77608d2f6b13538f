/*
 * Checks two text helpers from the algorithm catalogue: how a display name becomes a resource
 * name, and how text is split into lines at CR LF, at a lone CR and at a lone LF.
 */
#include "core/algorithm_catalogue.h"

#include <gtest/gtest.h>

using namespace marrowen;

TEST(AlgorithmCatalogue, ResourceNameRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"Marrowen MK3 0008", "Marrowen_MK3_0008"},
      {"a-b c-d", "a_b_c_d"},
      {"Oct+Oct+", "OctplusOctplus"},
      {"X2 x2 XX", "mult2_x2_multmult"},
      {"", ""},
  };
  // Spaces and hyphens become underscores, '+' becomes "plus", and a capital X becomes "mult"
  // while a lowercase x stays.
  for (const auto& [name, expected] : cases) EXPECT_EQ(algorithmResourceName(name), expected) << name;
}

TEST(AlgorithmCatalogue, LinesEndWithCrLfCrOrLf) {
  EXPECT_EQ(splitLines("Marrowen MK3 0008\r\n"), std::vector<std::string>{"Marrowen MK3 0008"});
  EXPECT_EQ(splitLines("a\rb\nc\r\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // An empty line between two CR LF endings is kept.
  EXPECT_EQ(splitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(splitLines("").empty());
}
