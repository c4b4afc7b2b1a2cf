/*
 * Checks both directions of the URI conversion: first paths that must survive the round trip, then
 * URIs in spellings UriOfPath does not produce, and last those that must be refused.
 */
#include "lsp/uri.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Uri, PathsGoThereAndBackPercentEncoded) {
  struct Row {
    std::string path, uri;
  } rows[] = {
      {"/w/SITE.TXT", "file:///w/SITE.TXT"},
      {"/w/my site/100%.TXT", "file:///w/my%20site/100%25.TXT"},
      {"/w/\xC3\xA9.TPL", "file:///w/%C3%A9.TPL"},
      {"/w/a#b?c", "file:///w/a%23b%3Fc"},
  };
  for (const Row& row : rows) {
    // The spelling is compared exactly, so upper-case hex digits and the unescaped slash are part
    // of what is tested.
    EXPECT_EQ(UriOfPath(row.path), row.uri);
    std::string path;
    ASSERT_TRUE(PathOfUri(row.uri, path)) << row.uri;
    EXPECT_EQ(path, row.path);
  }
}

TEST(Uri, OtherSpellingsOfAFileUriAreRead) {
  std::string path;
  ASSERT_TRUE(PathOfUri("file://localhost/w/A.TXT", path));
  EXPECT_EQ(path, "/w/A.TXT");
  ASSERT_TRUE(PathOfUri("file:///w/%c3%a9", path));  // lower-case hex, as some clients send it
  EXPECT_EQ(path, "/w/\xC3\xA9");
  ASSERT_TRUE(PathOfUri("file:///w/50%", path));  // a stray percent sign is itself
  EXPECT_EQ(path, "/w/50%");
  ASSERT_TRUE(PathOfUri("FILE://LocalHost/w/A.TXT", path));  // the scheme and the host in any case
  EXPECT_EQ(path, "/w/A.TXT");
  ASSERT_TRUE(PathOfUri("file:///w/link/../A.TXT", path));  // ".." is the system's to take
  EXPECT_EQ(path, "/w/link/../A.TXT");
  EXPECT_FALSE(PathOfUri("untitled:Untitled-1", path));
  EXPECT_FALSE(PathOfUri("https://example.invalid/A.TXT", path));
  EXPECT_FALSE(PathOfUri("file://otherhost/w/A.TXT", path));
  // The %00 passes as a valid escape and is refused only once the whole path is decoded.
  EXPECT_FALSE(PathOfUri("file:///w/A.TXT%00.TPL", path));
  // Five characters, fewer than the seven of the scheme, so the length test refuses it.
  EXPECT_FALSE(PathOfUri("file:", path));
}

}  // namespace
