/*
 * Sizes the storage for one effect parameter from its type code and dimensions, and bounds what
 * moves between that storage and the effect. CapacityOf turns a description into a byte count. The
 * constructor either keeps the value in the fixed 64-byte buffer or allocates a block for type 5.
 * GetTransferSize limits each copy to the resulting capacity.
 */
#include "engine/scene/cgfx_param_binder.h"

#include <algorithm>

namespace zel {

namespace {

enum class Shape { SCALAR, VECTOR, MATRIX, NONE };

// The shape and its size n (2 to 4 for vectors and matrices).
Shape ShapeOf(const int32_t d[4], int32_t& n) {
  n = 1;
  if (d[0] == 1 &&
      ((d[1] == 0 && d[2] == 0 && d[3] == 0) || (d[1] == 1 && d[2] == 0 && d[3] == 0) ||
       (d[1] == 1 && d[2] == 1 && d[3] == 1))) {
    return Shape::SCALAR;
  }
  if (d[0] < 2 || d[0] > 4 || d[2] != 0 || d[3] != 0) return Shape::NONE;
  n = d[0];
  if (d[1] == 0) return Shape::VECTOR;
  if (d[1] == d[0]) return Shape::MATRIX;
  return Shape::NONE;
}

}  // namespace

int32_t CgFXParamBinder::CapacityOf(const CgFXParameterDescription& description) {
  const int32_t type = description.TypeCode;
  if (type < 1 || type > 8) return -1;
  if (type == 5) return std::clamp(description.ByteSize, 0, MAX_BLOCK_SIZE);
  int32_t n = 0;
  const Shape shape = ShapeOf(description.Dimensions, n);
  if (shape == Shape::NONE) return -1;
  if (type == 1) {
    // One-byte elements: scalars, vectors and a 2x2 matrix take one word.
    if (shape == Shape::MATRIX) return n == 2 ? 4 : (n == 3 ? 12 : 16);
    return 4;
  }
  if (shape == Shape::SCALAR) return 4;
  // A 3-vector of a 4-byte type takes 12 bytes.
  if (shape == Shape::VECTOR) return 4 * n;
  // A 4x4 matrix takes 64 bytes, exactly filling the fixed buffer.
  return 4 * n * n;
}

CgFXParamBinder::CgFXParamBinder(const CgFXParameterDescription& description, int32_t capacity)
    : m_description(description), m_capacity(std::max(capacity, 0)) {
  if (description.TypeCode == 5) {
    m_block = std::make_unique<uint8_t[]>(static_cast<size_t>(m_capacity));
  } else {
    // Any non-block capacity is capped at the 64 bytes of m_storage.
    m_capacity = std::min(m_capacity, static_cast<int32_t>(sizeof(m_storage)));
  }
}

CgFXParamBinder::~CgFXParamBinder() = default;

int32_t CgFXParamBinder::GetTransferSize() const {
  // ByteSize 100 against capacity 64 transfers 64 bytes; a negative ByteSize transfers nothing.
  return std::clamp(m_description.ByteSize, 0, m_capacity);
}

}  // namespace zel
