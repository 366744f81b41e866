/*
 * Tests the HostContext record: what each of its five construction forms sets, and that every
 * construction clears the process-wide timing-warning flag. It also tests the conversion between
 * host ticks and seconds through the attached time context, and the shader-matrix table with its
 * four derived groups. TableIsZero checks every group, every slot and the camera position against
 * zero. ExpectNear compares matrices entry by entry within a tolerance. Frame records get a fixed
 * fake device address, because only pointer equality is ever checked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/host_context.h"
#include "engine/foundation/matrix4f.h"
#include "runtime/device_context.h"
#include "runtime/time_context.h"
#include "tests/foundation/host_file_fixture.h"

using namespace zel;

namespace {

// The record never looks behind the graphics-device pointer; any distinct address will do.
OpenGLDeviceC* FakeGraphicsDevice() {
  // The storage is static so that every call returns the same address, which lets two calls be
  // compared for equality.
  static int storage;
  return reinterpret_cast<OpenGLDeviceC*>(&storage);
}

bool TableIsZero(const HostContext& record) {
  for (int g = 0; g < HostContext::MATRIX_GROUP_COUNT; ++g) {
    for (int s = 0; s < HostContext::MATRIX_SLOT_COUNT; ++s) {
      if (!(record.ShaderMatrices[g][s] == Matrix4f::ZERO)) return false;
    }
  }
  // This covers every component of the camera position, including the fourth, which
  // SetCameraPosition sets to 1.
  for (float v : record.CameraPosition) {
    if (v != 0.0f) return false;
  }
  return true;
}

void ExpectNear(const Matrix4f& a, const Matrix4f& b) {
  for (int r = 0; r < 4; ++r) {
    // The 1e-5 tolerance absorbs the rounding of a computed inverse; the streamed row and column
    // name the failing entry.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
  }
}

}  // namespace

// The mode numbers are pinned down here: the import-interface form gives 1, LOAD gives 2, the
// graphics-device form gives 3 and SAVE gives 4. Every pointer a form does not take stays null.
TEST(HostContext, ConstructorsFillModeAndInterfaces) {
  TimeContextC time(60, 1, 0);
  DeviceContextC devices;
  FileListC files;
  zel_test::HostTestImportInterfaceC import(&files);

  HostContext plain;
  EXPECT_EQ(plain.Mode, HostContextMode::NONE);
  EXPECT_EQ(plain.Seconds, 0.0f);
  EXPECT_EQ(plain.HostTime, 0);
  EXPECT_EQ(plain.ImportInterface, nullptr);
  EXPECT_EQ(plain.GraphicsDevice, nullptr);
  EXPECT_EQ(plain.TimeContext, nullptr);
  EXPECT_EQ(plain.DeviceContext, nullptr);
  EXPECT_EQ(plain.ExposedParams, nullptr);
  EXPECT_TRUE(TableIsZero(plain));

  HostContext load(HostContextMode::LOAD);
  EXPECT_EQ(static_cast<int32_t>(load.Mode), 2);
  EXPECT_EQ(load.TimeContext, nullptr);
  HostContext save(HostContextMode::SAVE);
  EXPECT_EQ(static_cast<int32_t>(save.Mode), 4);
  EXPECT_EQ(save.ImportInterface, nullptr);

  // The three-pointer form stores the device, the time context and the device context; Seconds,
  // HostTime and the matrix table stay zero.
  HostContext frame(FakeGraphicsDevice(), &time, &devices);
  EXPECT_EQ(static_cast<int32_t>(frame.Mode), 3);
  EXPECT_EQ(frame.GraphicsDevice, FakeGraphicsDevice());
  EXPECT_EQ(frame.TimeContext, &time);
  EXPECT_EQ(frame.DeviceContext, &devices);
  EXPECT_EQ(frame.ImportInterface, nullptr);
  EXPECT_EQ(frame.ExposedParams, nullptr);
  EXPECT_EQ(frame.Seconds, 0.0f);
  EXPECT_EQ(frame.HostTime, 0);
  EXPECT_TRUE(TableIsZero(frame));

  // The two-pointer form stores the import interface and the time context, and leaves both device
  // pointers null.
  HostContext imported(&import, &time);
  EXPECT_EQ(static_cast<int32_t>(imported.Mode), 1);
  EXPECT_EQ(imported.ImportInterface, &import);
  EXPECT_EQ(imported.TimeContext, &time);
  EXPECT_EQ(imported.GraphicsDevice, nullptr);
  EXPECT_EQ(imported.DeviceContext, nullptr);
}

// Each of the five forms is built once with the flag set beforehand, and the flag must read false
// after that block ends.
TEST(HostContext, EveryConstructionClearsTheTimingWarning) {
  TimeContextC time(60, 1, 0);
  DeviceContextC devices;
  FileListC files;
  zel_test::HostTestImportInterfaceC import(&files);
  for (int which = 0; which < 5; ++which) {
    SCOPED_TRACE(which);
    SetTimingWarningShown(true);
    // The assert confirms that the setter took effect, so a false reading afterwards can only come
    // from building the record.
    ASSERT_TRUE(IsTimingWarningShown());
    if (which == 0) {
      HostContext record;
    }
    if (which == 1) {
      HostContext record(HostContextMode::LOAD);
    }
    if (which == 2) {
      HostContext record(HostContextMode::SAVE);
    }
    if (which == 3) {
      HostContext record(FakeGraphicsDevice(), &time, &devices);
    }
    if (which == 4) {
      HostContext record(&import, &time);
    }
    EXPECT_FALSE(IsTimingWarningShown());
  }
}

// Ticks per second = 256 x tempo x beat division / 60.
struct TimeCase {
  int32_t tempo;
  int32_t beat_division;
  // This is the tick count passed to SetHostTime, which must land unchanged in HostTime.
  int32_t ticks;
  float seconds_after_set;  // Seconds after SetHostTime(ticks)
  float seconds;            // argument of SecondsToHostTime
  int32_t host_time;        // its result
};

// Each case sets ticks on a fresh frame record and then converts seconds back to ticks. For
// example, tempo 125 with division 3 gives 256 x 125 x 3 / 60 = 1600 ticks a second, so 100 ticks
// read as 0.0625 s and 1.0 s converts to 1600.
TEST(HostContext, TimeConversionThroughTheTimeContext) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // 8388607 s times 256 is 2147483392, which still fits in int32_t, while 8388608 s reaches 2^31
  // and yields INT_MIN. When the tempo or the division is zero, both directions give 0.
  const TimeCase cases[] = {
      {60, 1, 512, 2.0f, 2.0f, 512},        // 256 ticks a second
      {60, 1, 0, 0.0f, 0.0f, 0},
      {60, 1, -256, -1.0f, -1.0f, -256},
      {60, 1, 128, 0.5f, 0.999f, 255},      // 255.744 truncates toward zero
      {60, 1, 1, 1.0f / 256, -0.999f, -255},
      {120, 4, 1024, 0.5f, 0.5f, 1024},     // 2048 ticks a second
      {125, 3, 100, 0.0625f, 1.0f, 1600},   // 1600 ticks a second
      {0, 4, 512, 0.0f, 2.0f, 0},           // no ticks per second: everything is 0
      {120, 0, 512, 0.0f, 2.0f, 0},
      {60, 1, 5, 5.0f / 256, 1e30f, INT_MIN},  // out of range as the one conversion gives it
      {60, 1, 5, 5.0f / 256, kNaN, INT_MIN},
      {60, 1, 7, 7.0f / 256, 8388607.0f, 2147483392},  // the last whole seconds in range
      {60, 1, INT_MAX, static_cast<float>(INT_MAX / 256.0), 8388608.0f, INT_MIN},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " bpm x " << c.beat_division << ", "
                                      << c.ticks << " ticks, " << c.seconds << " s");
    TimeContextC time(c.tempo, c.beat_division, 0);
    HostContext record(FakeGraphicsDevice(), &time, nullptr);
    // Seeding 42 catches a SetHostTime that leaves Seconds alone; even the zero-rate rows expect
    // Seconds to be rewritten to 0.
    record.Seconds = 42.0f;
    record.SetHostTime(c.ticks);
    EXPECT_EQ(record.HostTime, c.ticks);
    EXPECT_FLOAT_EQ(record.Seconds, c.seconds_after_set);
    EXPECT_EQ(record.SecondsToHostTime(c.seconds), c.host_time);
  }
}

// With no time context, SetHostTime stores only the ticks, and SecondsToHostTime returns 0 for
// positive and negative input alike.
TEST(HostContext, WithoutATimeContextOnlyHostTimeChanges) {
  HostContext record(HostContextMode::LOAD);
  record.Seconds = 7.5f;
  record.SetHostTime(512);
  EXPECT_EQ(record.HostTime, 512);
  EXPECT_EQ(record.Seconds, 7.5f);
  EXPECT_EQ(record.SecondsToHostTime(2.0f), 0);
  EXPECT_EQ(record.SecondsToHostTime(-3.0f), 0);
}

TEST(HostContext, ShaderMatrixFillsOneSlotOfAllFourGroups) {
  HostContext record(FakeGraphicsDevice(), nullptr, nullptr);
  // An affine matrix with rotation, scale and translation, and a projection-like one.
  const Matrix4f world{0.0f, -2.0f, 0.0f, 3.0f, 2.0f, 0.0f, 0.0f, -1.0f,
                       0.0f, 0.0f, 0.5f, 4.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  const Matrix4f projection{1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, -1.2f, -2.2f, 0.0f, 0.0f, -1.0f, 0.0f};
  // Setting one slot fills that slot in all four groups: the plain matrix, its transpose, its
  // inverse and the inverse's transpose.
  record.SetShaderMatrix(HostContext::MATRIX_WORLD, world);
  record.SetShaderMatrix(HostContext::MATRIX_PROJECTION, projection);

  for (const auto& [slot, matrix] : {std::pair{HostContext::MATRIX_WORLD, world},
                                     std::pair{HostContext::MATRIX_PROJECTION, projection}}) {
    SCOPED_TRACE(slot);
    const Matrix4f& plain = record.GetShaderMatrix(HostContext::MATRIX_PLAIN, slot);
    const Matrix4f& transposed = record.GetShaderMatrix(HostContext::MATRIX_TRANSPOSED, slot);
    const Matrix4f& inverse = record.GetShaderMatrix(HostContext::MATRIX_INVERSE, slot);
    const Matrix4f& inverse_t =
        record.GetShaderMatrix(HostContext::MATRIX_INVERSE_TRANSPOSED, slot);
    EXPECT_EQ(plain, matrix);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(transposed.m[r][c], matrix.m[c][r]);
        // The inverse-transposed group must be the exact transpose of the inverse group, so both
        // groups hold the same computed inverse.
        EXPECT_EQ(inverse_t.m[r][c], inverse.m[c][r]);
      }
    }
    // The inverse is checked through its product with the matrix, not entry by entry, so that
    // rounding is tolerated.
    ExpectNear(Matrix4f::Multiply(matrix, inverse), Matrix4f::IDENTITY);
  }
  // Nothing else was touched.
  for (int g = 0; g < HostContext::MATRIX_GROUP_COUNT; ++g) {
    for (auto slot : {HostContext::MATRIX_VIEW, HostContext::MATRIX_WORLD_VIEW,
                      HostContext::MATRIX_WORLD_VIEW_PROJECTION}) {
      // Slots that were never set must stay zero in every group.
      EXPECT_EQ(record.ShaderMatrices[g][slot], Matrix4f::ZERO) << g << "," << slot;
    }
  }
  // The transposed group is OpenGL's column-major array of the plain matrix.
  const float* gl = record.GetShaderMatrix(HostContext::MATRIX_TRANSPOSED,
                                           HostContext::MATRIX_WORLD).Data();
  // The world translation (3, -1, 4) sits in the fourth column of the row-major plain matrix, so
  // in the transposed storage it lands at elements 12 to 14.
  EXPECT_EQ(gl[12], 3.0f);
  EXPECT_EQ(gl[13], -1.0f);
  EXPECT_EQ(gl[14], 4.0f);

  // Three components are given, and the fourth is expected to read 1.
  record.SetCameraPosition(Vector3f(1.0f, -2.0f, 3.5f));
  EXPECT_EQ(record.CameraPosition[0], 1.0f);
  EXPECT_EQ(record.CameraPosition[1], -2.0f);
  EXPECT_EQ(record.CameraPosition[2], 3.5f);
  EXPECT_EQ(record.CameraPosition[3], 1.0f);
}
