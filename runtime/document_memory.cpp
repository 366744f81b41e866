/*
 * Keeps one process-wide byte count against LIMIT. take_all admits a request only when it fits
 * whole. give_back lowers the count but never below zero. HoldC remembers what one owner took, so
 * release or destruction returns exactly that.
 */
#include "runtime/document_memory.h"

#include <algorithm>

namespace {

int64_t g_used = 0;

}  // namespace

DocumentMemoryC::HoldC& DocumentMemoryC::HoldC::operator=(HoldC&& other) noexcept {
  if (this != &other) {
    release();
    m_bytes = other.m_bytes;
    other.m_bytes = 0;
  }
  return *this;
}

bool DocumentMemoryC::HoldC::take(int64_t bytes) {
  release();
  return add(bytes);
}

bool DocumentMemoryC::HoldC::add(int64_t bytes) {
  if (!take_all(bytes)) return false;
  // Zero or negative requests succeed without taking anything, so they add nothing to the hold
  // either.
  m_bytes += std::max<int64_t>(bytes, 0);
  return true;
}

void DocumentMemoryC::HoldC::release() {
  give_back(m_bytes);
  m_bytes = 0;
}

bool DocumentMemoryC::take_all(int64_t wanted) {
  if (wanted <= 0) return true;
  if (wanted > get_left()) return false;
  g_used += wanted;
  return true;
}

void DocumentMemoryC::give_back(int64_t amount) {
  if (amount > 0) g_used = std::max<int64_t>(g_used - amount, 0);
}

int64_t DocumentMemoryC::get_left() { return std::max<int64_t>(LIMIT - g_used, 0); }

int64_t DocumentMemoryC::get_used() { return g_used; }
