// The capability test's extension lookup: whole names in the space-separated extension list.

#include <gtest/gtest.h>

#include "runtime/gl_extension_list.h"

namespace {

// A name counts as listed only when it equals one whole space-separated entry, compared
// case-sensitively.
TEST(GlExtensionList, MatchesWholeNamesOnly) {
  const char* list = "GL_ARB_multitexture GL_ARB_vertex_program GL_ARB_fragment_program";
  // The fields are a label for failure messages, the list and the name (either may be null), and
  // the expected answer.
  const struct {
    const char* what;
    const char* extensions;
    const char* name;
    bool listed;
  } cases[] = {
      {"first name", list, "GL_ARB_multitexture", true},
      {"middle name", list, "GL_ARB_vertex_program", true},
      {"last name", list, "GL_ARB_fragment_program", true},
      {"the only name", "GL_ARB_vertex_program", "GL_ARB_vertex_program", true},
      {"a longer name listed before the name",
       "GL_ARB_fragment_program_shadow GL_ARB_fragment_program", "GL_ARB_fragment_program", true},
      {"a longer name listed after the name",
       "GL_ARB_fragment_program GL_ARB_fragment_program_shadow", "GL_ARB_fragment_program", true},
      {"only a name that begins with it", "GL_ARB_fragment_program_shadow",
       "GL_ARB_fragment_program", false},
      {"only a name that ends with it", "XGL_ARB_vertex_program", "GL_ARB_vertex_program", false},
      {"only inside a longer name", "GL_EXT_GL_ARB_vertex_program_x", "GL_ARB_vertex_program",
       false},
      {"a listed name that is the start of it", "GL_ARB_vertex GL_ARB", "GL_ARB_vertex_program",
       false},
      {"not listed", list, "GL_ARB_point_parameters", false},
      {"other case", list, "gl_arb_vertex_program", false},
      {"two spaces between names", "GL_ARB_multitexture  GL_ARB_vertex_program",
       "GL_ARB_vertex_program", true},
      {"a trailing space", "GL_ARB_multitexture GL_ARB_vertex_program ", "GL_ARB_vertex_program",
       true},
      {"a leading space", " GL_ARB_vertex_program", "GL_ARB_vertex_program", true},
      {"two names asked as one", list, "GL_ARB_multitexture GL_ARB_vertex_program", false},
      {"empty list", "", "GL_ARB_vertex_program", false},
      {"list of spaces", "   ", "GL_ARB_vertex_program", false},
      {"null list", nullptr, "GL_ARB_vertex_program", false},
      {"empty name", list, "", false},
      {"empty name between two spaces", "GL_A  GL_B", "", false},
      {"null name", list, nullptr, false},
  };
  for (const auto& c : cases) {
    // The loop goes on after a failed EXPECT, so the case label names each case that fails.
    EXPECT_EQ(is_gl_extension_listed(c.extensions, c.name), c.listed) << c.what;
  }
}

}  // namespace
