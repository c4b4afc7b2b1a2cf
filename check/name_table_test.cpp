// The set of names by their hash: two names whose hashes agree in every bit
// a table keeps and in the slot they start from are still two names.
#include "check/name_table.h"

#include <memory>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"

namespace {

// Found once by brute force: their hashes agree in the low 32 bits, whose
// tag each table keeps, and in the 17 bits that choose the first slot of the
// largest table, so in every smaller one too.
const char kOne[] = "P1617131738.HTM";
const char kOther[] = "P1879844575.HTM";

template <uint32_t kSlots>
void TellsThemApart() {
  auto table = std::make_unique<NameTable<kSlots>>();
  EXPECT_TRUE(table->Add(B(kOne)));
  EXPECT_FALSE(table->Contains(B(kOther))) << kSlots;
  EXPECT_TRUE(table->Add(B(kOther))) << kSlots;
  EXPECT_FALSE(table->Add(B(kOne)));
  EXPECT_FALSE(table->Add(B(kOther)));
  EXPECT_TRUE(table->Contains(B(kOne)));
  EXPECT_TRUE(table->Contains(B(kOther)));
  table->Clear();
  EXPECT_FALSE(table->Contains(B(kOne)));
  EXPECT_TRUE(table->Add(B(kOther)));
  EXPECT_FALSE(table->Contains(B(kOne))) << kSlots;
}

TEST(NameTable, NamesWhosePrintsCollideAreTwo) {
  TellsThemApart<1u << 17>();  // the targets, and the sources of the dependency file
  TellsThemApart<1u << 14>();  // the names the dependency file leaves out
  TellsThemApart<1u << 12>();  // the templates
}

}  // namespace
