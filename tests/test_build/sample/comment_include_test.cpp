/* An include written in a comment is not one, and names a header that is not there:
#include "no/such/header.h"
*/
#include <gtest/gtest.h>

#include <string>

namespace {

// A comment's text is no directive either: #include "no/such/header.h"
TEST(CommentInclude, IsNotRead) {
  const std::string text = "#include \"no/such/header.h\"";
  EXPECT_EQ(text.front(), '#');
}

}  // namespace
