/*
 * Keeps a buffer in libsodium pages that stay inaccessible except while a Reader or Writer lives.
 * Each scope opens the pages in its constructor and fences them in its destructor, so a span taken
 * from it must not be used afterwards. A moved-from object holds a null pointer and size zero,
 * which the scopes accept and show as an empty span.
 */
#include "support/guarded_bytes.h"

#include <new>
#include <utility>

#include <sodium.h>

namespace qv {

GuardedBytes::GuardedBytes(std::size_t size) : m_size(size) {
  // A repeated sodium_init returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) {
    throw std::bad_alloc();
  }
  // sodium_malloc refuses a size of zero; one byte keeps every object backed by real pages.
  m_data = static_cast<unsigned char*>(sodium_malloc(size == 0 ? 1 : size));
  if (m_data == nullptr) {
    throw std::bad_alloc();
  }
  sodium_memzero(m_data, size == 0 ? 1 : size);
  // Must follow the zero fill, since touching the bytes after this would fault.
  sodium_mprotect_noaccess(m_data);
}

GuardedBytes::~GuardedBytes() {
  release();
}

GuardedBytes::GuardedBytes(GuardedBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

GuardedBytes& GuardedBytes::operator=(GuardedBytes&& other) noexcept {
  // Without this check a self-move would free the very buffer it is about to keep.
  if (this != &other) {
    release();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

void GuardedBytes::release() {
  // sodium_free lifts the fence itself and wipes the bytes before handing the pages back.
  sodium_free(m_data);
  m_data = nullptr;
}

GuardedBytes::Reader::Reader(const GuardedBytes& bytes) : m_bytes(bytes) {
  if (m_bytes.m_data != nullptr) {
    sodium_mprotect_readonly(m_bytes.m_data);
  }
}

GuardedBytes::Reader::~Reader() {
  if (m_bytes.m_data != nullptr) {
    sodium_mprotect_noaccess(m_bytes.m_data);
  }
}

std::span<const unsigned char> GuardedBytes::Reader::bytes() const {
  return {m_bytes.m_data, m_bytes.m_size};
}

GuardedBytes::Writer::Writer(GuardedBytes& bytes) : m_bytes(bytes) {
  if (m_bytes.m_data != nullptr) {
    sodium_mprotect_readwrite(m_bytes.m_data);
  }
}

GuardedBytes::Writer::~Writer() {
  if (m_bytes.m_data != nullptr) {
    sodium_mprotect_noaccess(m_bytes.m_data);
  }
}

std::span<unsigned char> GuardedBytes::Writer::bytes() const {
  return {m_bytes.m_data, m_bytes.m_size};
}

}  // namespace qv
