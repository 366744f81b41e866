/*
 * Counts the primitives that feedback mode reports for one draw by walking the returned buffer
 * token by token; GL_3D gives three floats per vertex.
 */
#include "tests/effects/primitive_feedback.h"

#include <GL/glew.h>

#include <vector>

namespace effects_test {

FeedbackCounts CountFeedback(const std::function<void()>& draw, size_t floats) {
  std::vector<GLfloat> feedback(floats);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint used = glRenderMode(GL_RENDER);
  FeedbackCounts counts;
  // A negative count from glRenderMode means the buffer filled up, and no counts are given then.
  if (used < 0) {
    counts.overflowed = true;
    return counts;
  }
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLint>(feedback[static_cast<size_t>(i)]);
    if (token == GL_POLYGON_TOKEN) {
      // The vertex count after the token sets the length, so a triangle takes 2 + 3 * 3 = 11
      // floats.
      i += 2 + 3 * static_cast<GLint>(feedback[static_cast<size_t>(i + 1)]);
      ++counts.polygons;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 1 + 2 * 3;
      ++counts.lines;
    } else if (token == GL_POINT_TOKEN) {
      i += 1 + 3;
      ++counts.points;
    } else {
      i += 1;
    }
  }
  return counts;
}

}  // namespace effects_test
