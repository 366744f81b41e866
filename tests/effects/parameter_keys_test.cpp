// Parameter keys: consecutive keys from 10240 in listing order, each entered with the width and
// element type of its field, so a track controller never writes past or beside a parameter.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/effects/parameter_keys.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/keyed_value.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

using namespace zel;

namespace {

// Parameters of the kinds the effects list: an integer, a float, a colour under one key, two
// floats given one key each, and a byte.
class ParameterOwner : public Object {
 public:
  ParameterOwner() {
    ParameterKeys keys(*this);
    keys.Value(count);
    keys.Value(speed);
    keys.Value(colour);
    keys.Values(pair, 2);
    keys.Value(flag);
    last_key = keys.NextKey() - 1;
  }

  int32_t count = 100;
  float speed = 20.0f;
  ColorRGB colour{1.0f, 1.0f, 1.0f};
  float pair[2] = {0.0f, 0.0f};
  uint8_t flag = 0;
  int32_t last_key = 0;

 protected:
  ~ParameterOwner() override = default;
};

}  // namespace

TEST(ParameterKeys, EntersTypedFieldsUnderConsecutiveKeys) {
  Pointer<ParameterOwner> owner = new ParameterOwner();
  struct Row {
    int32_t key;
    void* address;
    uint32_t width;
    KeyedValueType type;
  };
  const Row rows[] = {
      {10240, &owner->count, 4, KeyedValueType::INT32},
      {10241, &owner->speed, 4, KeyedValueType::FLOAT},
      {10242, &owner->colour, 12, KeyedValueType::FLOAT},
      {10243, &owner->pair[0], 4, KeyedValueType::FLOAT},
      {10244, &owner->pair[1], 4, KeyedValueType::FLOAT},
      {10245, &owner->flag, 1, KeyedValueType::BYTE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(owner->GetKeyedValue(row.key), row.address);
    const KeyedValue value = owner->DescribeKeyedValue(row.key);
    EXPECT_EQ(value.Address, row.address);
    EXPECT_EQ(value.Width, row.width);
    EXPECT_EQ(value.Type, row.type);
  }
  EXPECT_EQ(owner->last_key, 10245);
  // Beyond the last key there is no field; a colour takes three floats but no integer.
  EXPECT_EQ(owner->GetKeyedValue(10246), nullptr);
  EXPECT_FALSE(owner->DescribeKeyedValue(10246).Fits(KeyedValueType::FLOAT, 4));
  EXPECT_TRUE(owner->DescribeKeyedValue(10242).Fits(KeyedValueType::FLOAT, 12));
  EXPECT_FALSE(owner->DescribeKeyedValue(10242).Fits(KeyedValueType::INT32, 4));
  EXPECT_FALSE(owner->DescribeKeyedValue(10241).Fits(KeyedValueType::FLOAT, 12));
}
