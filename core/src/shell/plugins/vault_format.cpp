/*
 * Converts vault contents to and from the encrypted bytes of a vault file, and reads such a file
 * from disk. Sealing measures the contents, encodes them into one guarded buffer of exactly that
 * size, and encrypts it behind a header and nonce. Opening checks size and header, decrypts into
 * guarded memory, and decodes only after authentication has succeeded. The size calculation,
 * encoder and decoder describe one layout and must change together.
 */
#include "shell/plugins/vault_format.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include "support/os_error.h"

namespace qv::shell {
namespace {

// The whole header is compared on opening, so a file whose last header byte differs is refused
// before any decryption.
constexpr std::string_view kHeader{"QVVAULT\x01", 8};
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The plain contents: counts and lengths as 32-bit little-endian numbers, then the bytes.
// clients: count, then per client its name and its records: count, then key and value each.
class PlainWriter {
 public:
  // The writer does no bounds checks of its own: the span must have the size that plain_size
  // computes for the same contents.
  explicit PlainWriter(std::span<unsigned char> out) : m_out(out) {}

  void number(std::size_t value) {
    // Lowest byte first: 258 is written as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
      m_out[m_at++] = static_cast<unsigned char>(value >> shift);
    }
  }
  void bytes(std::span<const unsigned char> data) {
    number(data.size());
    std::copy(data.begin(), data.end(), m_out.begin() + static_cast<std::ptrdiff_t>(m_at));
    m_at += data.size();
  }
  void text(std::string_view data) { bytes({bytes_of(data), data.size()}); }

 private:
  std::span<unsigned char> m_out;
  std::size_t m_at = 0;
};

// Every read checks what is left before it advances, so m_at never passes the end and the
// subtraction m_in.size() - m_at cannot wrap.
class PlainReader {
 public:
  explicit PlainReader(std::span<const unsigned char> in) : m_in(in) {}

  bool number(std::size_t& value) {
    if (m_in.size() - m_at < 4) {
      return false;
    }
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      value |= static_cast<std::size_t>(m_in[m_at++]) << shift;
    }
    return true;
  }
  bool bytes(std::span<const unsigned char>& data) {
    std::size_t size = 0;
    // The length is read first, which moves m_at, so the second test compares against the bytes
    // after it: a length of 5 with 3 bytes left fails. The resulting span points into the input
    // and copies nothing.
    if (!number(size) || m_in.size() - m_at < size) {
      return false;
    }
    data = m_in.subspan(m_at, size);
    m_at += size;
    return true;
  }
  bool text(std::string& data) {
    std::span<const unsigned char> raw;
    if (!bytes(raw)) {
      return false;
    }
    data.assign(raw.begin(), raw.end());
    return true;
  }
  bool done() const { return m_at == m_in.size(); }

 private:
  std::span<const unsigned char> m_in;
  std::size_t m_at = 0;
};

// One client "a" with one record "k" of 3 secret bytes takes 4 + (4+1+4) + (4+1+4+3) = 25 bytes.
std::size_t plain_size(const VaultContents& contents) {
  std::size_t size = 4;
  for (const auto& [name, records] : contents.clients) {
    size += 4 + name.size() + 4;
    for (const auto& [key, value] : records) {
      size += 4 + key.size() + 4 + value.size();
    }
  }
  return size;
}

GuardedBytes encode(const VaultContents& contents) {
  GuardedBytes plain(plain_size(contents));
  const GuardedBytes::Writer out(plain);
  PlainWriter writer(out.bytes());
  writer.number(contents.clients.size());
  for (const auto& [name, records] : contents.clients) {
    writer.text(name);
    writer.number(records.size());
    for (const auto& [key, value] : records) {
      writer.text(key);
      const GuardedBytes::Reader secret(value);
      writer.bytes(secret.bytes());
    }
  }
  return plain;
}

bool decode_records(PlainReader& reader, std::map<std::string, GuardedBytes, std::less<>>& out) {
  std::size_t count = 0;
  if (!reader.number(count)) {
    return false;
  }
  // The count comes from the file and reserves nothing; an exaggerated one ends at the first read
  // that runs out of input.
  for (std::size_t i = 0; i < count; ++i) {
    std::string key;
    std::span<const unsigned char> value;
    if (!reader.text(key) || !reader.bytes(value)) {
      return false;
    }
    GuardedBytes secret(value.size());
    {
      const GuardedBytes::Writer in(secret);
      std::copy(value.begin(), value.end(), in.bytes().begin());
    }
    // If a key occurs twice, the later value wins.
    out.insert_or_assign(std::move(key), std::move(secret));
  }
  return true;
}

Result<VaultContents> decode(std::span<const unsigned char> plain) {
  PlainReader reader(plain);
  VaultContents contents;
  std::size_t count = 0;
  bool ok = reader.number(count);
  for (std::size_t i = 0; ok && i < count; ++i) {
    std::string name;
    // The && guarantees that the name is read before it is used to create the client's entry.
    ok = reader.text(name) && decode_records(reader, contents.clients[name]);
  }
  // Bytes left over after the last client count as damage too.
  if (!ok || !reader.done()) {
    return err("the vault's contents are damaged");
  }
  return contents;
}

}  // namespace

std::string seal_vault(const VaultContents& contents, const GuardedBytes& key) {
  const GuardedBytes plain = encode(contents);
  // For an empty vault this is 8 + 24 + 4 + 16 = 52 bytes: header, nonce, the client count and the
  // tag.
  std::string sealed(kHeader.size() + kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::copy(kHeader.begin(), kHeader.end(), sealed.begin());
  unsigned char* nonce = out + kHeader.size();
  // Each sealing needs a fresh nonce, because using one twice under the same key would break the
  // cipher's secrecy. Saving unchanged contents therefore still gives different bytes.
  randombytes_buf(nonce, kNonceBytes);
  const GuardedBytes::Reader message(plain);
  const GuardedBytes::Reader secret(key);
  unsigned long long sealed_size = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      nonce + kNonceBytes, &sealed_size, message.bytes().data(), message.bytes().size(),
      bytes_of(kHeader), kHeader.size(), nullptr, nonce, secret.bytes().data());
  return sealed;
}

Result<VaultContents> open_vault(std::string_view sealed, const GuardedBytes& key) {
  // The length test also keeps the size subtractions below from wrapping. A file of exactly 48
  // bytes passes it with an empty plain text, which decode then refuses for lack of a client
  // count.
  if (sealed.size() < kHeader.size() + kNonceBytes + kTagBytes ||
      sealed.substr(0, kHeader.size()) != kHeader) {
    return err("not a vault file of this app");
  }
  const auto* nonce = bytes_of(sealed) + kHeader.size();
  const auto* cipher = nonce + kNonceBytes;
  const std::size_t cipher_size = sealed.size() - kHeader.size() - kNonceBytes;
  GuardedBytes plain(cipher_size - kTagBytes);
  // The status lives outside the block so that write access to the plain buffer ends before the
  // reader below opens it.
  int status = 0;
  {
    const GuardedBytes::Writer out(plain);
    const GuardedBytes::Reader secret(key);
    status = crypto_aead_xchacha20poly1305_ietf_decrypt(
        out.bytes().data(), nullptr, nullptr, cipher, cipher_size, bytes_of(kHeader),
        kHeader.size(), nonce, secret.bytes().data());
  }
  if (status != 0) {
    return err("the vault could not be opened: wrong password, or the file was altered");
  }
  const GuardedBytes::Reader contents(plain);
  return decode(contents.bytes());
}

Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only ENOENT means an absent file. Other failures stay errors, so that a caller does not
  // mistake an unreadable vault for a new, empty one.
  if (fd < 0 && errno == ENOENT) {
    return std::optional<std::string>{};
  }
  if (fd < 0) {
    return err("could not read " + path.string() + ": " + last_os_error_text());
  }
  std::string text;
  std::array<char, 16384> chunk{};
  for (;;) {
    const auto got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // The reason is taken before close, which may change errno.
      const auto why = last_os_error_text();
      ::close(fd);
      return err("could not read " + path.string() + ": " + why);
    }
    if (got == 0) {
      break;
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::optional<std::string>{std::move(text)};
}

}  // namespace qv::shell
