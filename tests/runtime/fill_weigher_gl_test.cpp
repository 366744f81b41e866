// What the weigher reads from the OpenGL state a primitive is drawn in: a quad by the polygon
// modes in effect and the line width (never under the least), a clear by the scissor, a pixel
// by the bound fragment program's length, and anything a vertex program places as the view.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device_window_fixture.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/gl_entry_points.h"
#include "runtime/opengl_device.h"
#include "runtime/vector2.h"
#include "tests/platform/frame_with_left.h"
#include "tests/platform/pixel_projection.h"

namespace {

// The device window with a projection of its pixels.
class FillWeigherGlTest : public device_window_test::DeviceWindowTest {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_device->activate();
    // The device leaves its viewport's scissor on.
    glDisable(GL_SCISSOR_TEST);
    gl_test::project_pixels(WIDTH, HEIGHT);
  }
  void TearDown() override {
    // A skipped SetUp made no context to put back.
    if (IsSkipped()) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glDisable(GL_SCISSOR_TEST);
    if (GLEW_ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (GLEW_ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
  }

  // Binds a program of the target made from the text, enabled; false where the context has
  // no such programs.
  static bool bind_program(GLenum target, const std::string& text) {
    if (!load_gl_entry_points()) return false;
    const bool supported = target == GL_FRAGMENT_PROGRAM_ARB ? GLEW_ARB_fragment_program
                                                             : GLEW_ARB_vertex_program;
    if (!supported) return false;
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    glBindProgramARB(target, name);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                       text.c_str());
    glEnable(target);
    return glGetError() == GL_NO_ERROR;
  }

  // 400 x 200 from (100, 100): 80,000 pixels of area, 1,200 of outline.
  const Vector2C m_quad[4] = {Vector2C(100, 100), Vector2C(500, 100), Vector2C(500, 300),
                              Vector2C(100, 300)};
};

TEST_F(FillWeigherGlTest, AQuadWeighsWhatItsPolygonModesDrawTheMost) {
  struct Row {
    const char* name;
    GLenum front;
    GLenum back;
    float line_width;
    int64_t weight;
  };
  // In 128 pixels: the area 625; the outline at width 10, 12,000 pixels, 94, and at width 1
  // weighed as 6 wide, 7,200, 57; the corners at a point size of 60, 14,400 pixels, 113.
  const Row rows[] = {
      {"filled", GL_FILL, GL_FILL, 10.0f, 625},
      {"outlined", GL_LINE, GL_LINE, 10.0f, 94},
      {"thinly outlined", GL_LINE, GL_LINE, 1.0f, 57},
      {"corners", GL_POINT, GL_POINT, 10.0f, 113},
      // Whichever side draws the most, the back as well as the front.
      {"filled front, outlined back", GL_FILL, GL_LINE, 10.0f, 625},
      {"outlined front, filled back", GL_LINE, GL_FILL, 10.0f, 625},
      {"outlined front, corners in the back", GL_LINE, GL_POINT, 10.0f, 113},
      {"corners in front, outlined back", GL_POINT, GL_LINE, 10.0f, 113},
  };
  glPointSize(60.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    glPolygonMode(GL_FRONT, row.front);
    glPolygonMode(GL_BACK, row.back);
    glLineWidth(row.line_width);
    EXPECT_EQ(FillWeigherC::current().quad(m_quad), row.weight);
  }
  // Off the view, the least a quad weighs.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const Vector2C away[4] = {Vector2C(-300, 100), Vector2C(-200, 100), Vector2C(-200, 150),
                            Vector2C(-300, 150)};
  EXPECT_EQ(FillWeigherC::current().quad(away), FillWeigherC::QUAD_WEIGHT);
}

TEST_F(FillWeigherGlTest, AClearFillsTheViewportOrItsPartUnderTheScissor) {
  EXPECT_NEAR(FillWeigherC::get_clear_pixels(), 640.0 * 480.0, 1e-9);
  glEnable(GL_SCISSOR_TEST);
  glScissor(600, 400, 100, 100);
  EXPECT_NEAR(FillWeigherC::get_clear_pixels(), 40.0 * 80.0, 1e-9);
  glScissor(-50, 10, 100, 20);
  EXPECT_NEAR(FillWeigherC::get_clear_pixels(), 50.0 * 20.0, 1e-9);
  glScissor(700, 10, 100, 20);
  EXPECT_EQ(FillWeigherC::get_clear_pixels(), 0.0);
  // A clear of nothing still weighs the least a quad does.
  const gl_test::FrameWithLeft frame(63);
  EXPECT_TRUE(FillRunC().fits(FillWeigherC::clear()));
  EXPECT_FALSE(FillRunC().fits(FillWeigherC::clear()));
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 31);
}

TEST_F(FillWeigherGlTest, APixelUnderAFragmentProgramWeighsMoreByItsLength) {
  struct Row {
    int32_t instructions;
    int64_t weight;
  };
  // 80,000 pixels, 625 plain: one more for every 4 instructions (an implementation may count
  // the program's end as one more).
  const Row rows[] = {{1, 625}, {6, 2 * 625}, {100, 26 * 625}, {1000, 251 * 625}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.instructions);
    std::string text = "!!ARBfp1.0\nTEMP t;\nMOV t, fragment.color;\n";
    for (int32_t i = 2; i < row.instructions; ++i) text += "MAD t, t, t, t;\n";
    text += "MOV result.color, t;\nEND\n";
    if (row.instructions == 1) text = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    if (!bind_program(GL_FRAGMENT_PROGRAM_ARB, text)) GTEST_SKIP() << "no fragment programs";
    const FillWeigherC weigher = FillWeigherC::current();
    EXPECT_GE(weigher.get_programs().fragment_instructions, row.instructions);
    EXPECT_LE(weigher.get_programs().fragment_instructions, row.instructions + 1);
    EXPECT_EQ(weigher.quad(m_quad), row.weight);
    // A clear or a copy runs no program.
    EXPECT_EQ(FillWeigherC::plain_fill(80000.0, FillWeigherC::QUAD_WEIGHT), 625);
  }
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  EXPECT_EQ(FillWeigherC::current().quad(m_quad), 625);
}

TEST_F(FillWeigherGlTest, WhatAVertexProgramPlacesWeighsTheWholeView) {
  const std::string text =
      "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, "
      "vertex.color;\nEND\n";
  if (!bind_program(GL_VERTEX_PROGRAM_ARB, text)) GTEST_SKIP() << "no vertex programs";
  // 640 x 480 pixels, 2,400, whatever a primitive's stored corners say.
  const FillWeigherC weigher = FillWeigherC::current();
  EXPECT_TRUE(weigher.get_programs().places_vertices);
  const Vector2C tiny[4] = {Vector2C(1, 1), Vector2C(2, 1), Vector2C(2, 2), Vector2C(1, 2)};
  EXPECT_EQ(weigher.quad(tiny), 2400);
  EXPECT_EQ(weigher.segment(tiny[0], tiny[1]), 2400);
  EXPECT_EQ(weigher.point(tiny[0]), 2400);
  const float corners[3][3] = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  EXPECT_EQ(weigher.face(corners, 3), 2400);
  glDisable(GL_VERTEX_PROGRAM_ARB);
  EXPECT_EQ(FillWeigherC::current().quad(tiny), FillWeigherC::QUAD_WEIGHT);
}

}  // namespace
