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
  EXPECT_FALSE(PathOfUri("untitled:Untitled-1", path));
  EXPECT_FALSE(PathOfUri("https://example.invalid/A.TXT", path));
}

}  // namespace
