#pragma once

#include <cstddef>
#include <span>

namespace qv {

/// Secret bytes in libsodium's guarded memory: their own pages, fenced by guard pages, kept out
/// of swap and core dumps where the system allows, inaccessible except inside an access scope,
/// and wiped when freed. Move-only. Not shared between threads without outside locking (access
/// scopes change the pages' protection); access scopes on one object do not nest.
class GuardedBytes {
 public:
  /// size zero-filled bytes; throws std::bad_alloc when the memory cannot be had.
  explicit GuardedBytes(std::size_t size);
  ~GuardedBytes();
  GuardedBytes(GuardedBytes&& other) noexcept;
  GuardedBytes& operator=(GuardedBytes&& other) noexcept;
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  std::size_t size() const { return m_size; }

  /// Read access for the life of the scope; the pages are fenced again when it ends.
  class Reader {
   public:
    explicit Reader(const GuardedBytes& bytes);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    std::span<const unsigned char> bytes() const;

   private:
    const GuardedBytes& m_bytes;
  };

  /// Read and write access for the life of the scope.
  class Writer {
   public:
    explicit Writer(GuardedBytes& bytes);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    std::span<unsigned char> bytes() const;

   private:
    GuardedBytes& m_bytes;
  };

 private:
  void release();

  unsigned char* m_data = nullptr;
  std::size_t m_size = 0;
};

}  // namespace qv
