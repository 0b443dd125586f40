/*
 * Checks the vault's password hashing against the argon2 command line tool and against fixed
 * expectations. For a non-empty password the same text goes through hash_vault_password and
 * through a child process, and both results are compared as lowercase hex. The remaining tests
 * cover what the tool cannot answer: the empty password, repeatability, and a password too long
 * for the algorithm.
 */
#include "shell/plugins/vault_key.h"

#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/mman.h>

namespace qv::shell {
namespace {

// The tool must be given the same salt that hash_vault_password uses, or no comparison below can
// match.
constexpr std::string_view kSalt = "plinth-ochre-marble-sixty-nine-x";

// sodium_bin2hex also writes a terminating NUL, so the buffer has one extra character that
// pop_back drops again: a 32-byte key needs 65 characters and yields 64 digits.
std::string hex(const GuardedBytes& bytes) {
  const GuardedBytes::Reader reader(bytes);
  std::string text(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), reader.bytes().data(), reader.bytes().size());
  text.pop_back();
  return text;
}

// A failed derivation is recorded as a test failure and gives an empty string, which no real key
// can equal.
std::string our_key(std::string_view password) {
  auto key = hash_vault_password(password);
  EXPECT_TRUE(key) << key.error();
  return key ? hex(key.value()) : "";
}

struct CliRun {
  // Stays -1 when the tool never ran, so a caller that expects exit status 0 fails too.
  int status = -1;
  std::string out;
  std::string err;
};

// Debian's argon2 tool: `printf %s PASS | argon2 SALT -id -t 2 -k 19456 -p 1 -l 32 -r`.
CliRun run_argon2_cli(std::string_view password) {
  GError* error = nullptr;
  // The variadic argument list must end with nullptr. The temporary salt string lives until this
  // whole call has returned.
  GSubprocess* process = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error, "argon2", std::string(kSalt).c_str(), "-id", "-t", "2", "-k", "19456", "-p", "1",
      "-l", "32", "-r", nullptr);
  if (process == nullptr) {
    ADD_FAILURE() << "argon2 could not be started (apt package argon2): " << error->message;
    g_error_free(error);
    return {};
  }
  GBytes* input = g_bytes_new(password.data(), password.size());
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  CliRun run;
  // Feeds the password, closes the tool's input and collects both outputs until it ends, so the
  // exit status can be read afterwards.
  if (g_subprocess_communicate(process, input, nullptr, &out, &err, &error)) {
    const auto text = [](GBytes* bytes) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      // GBytes may give a null pointer for empty data, and a std::string must not be built from
      // null.
      return std::string(data == nullptr ? "" : data, size);
    };
    run = {g_subprocess_get_exit_status(process), text(out), text(err)};
    // The raw hash is printed as one line of hex.
    while (!run.out.empty() && run.out.back() == '\n') {
      run.out.pop_back();
    }
  } else {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  g_bytes_unref(input);
  g_bytes_unref(out);
  g_bytes_unref(err);
  g_object_unref(process);
  return run;
}

TEST(HashVaultPassword, EqualsDebiansArgon2Tool) {
  // The trailing space would expose trimming, and the accented text any treatment that is not byte
  // for byte.
  const std::string passwords[] = {"correct horse battery staple", "x", "trailing space ",
                                   "é-ünïcödé ✓", std::string(120, 'p')};
  for (const auto& password : passwords) {
    const auto cli = run_argon2_cli(password);
    ASSERT_EQ(cli.status, 0) << password << ": " << cli.err;
    EXPECT_EQ(our_key(password), cli.out) << password;
  }
}

// The tool reads no empty password ("Error: no password read"), so the empty password is
// checked against the answer of an independent Argon2id implementation (@noble/hashes 1.8.0).
TEST(HashVaultPassword, EmptyPasswordGivesTheKnownKey) {
  const auto cli = run_argon2_cli("");
  EXPECT_NE(cli.status, 0);
  EXPECT_NE(cli.err.find("no password read"), std::string::npos) << cli.err;
  EXPECT_EQ(our_key(""), "1ee3f1c62f9235f13ef7969a3b1cf6b2e71e5e19fbdf727909ce2f943dba36ec");
}

TEST(HashVaultPassword, IsStableAndSensitiveToEveryCharacter) {
  const auto first = our_key("vault-seed-0001");
  EXPECT_EQ(first.size(), 64U);
  EXPECT_EQ(our_key("vault-seed-0001"), first);
  // The two passwords differ in their last character only.
  EXPECT_NE(our_key("vault-seed-0002"), first);
}

// 4 GiB of untouched, unreserved pages: the length check answers before any byte is read.
TEST(HashVaultPassword, RefusesAPasswordOfFourGibibytesInsteadOfAborting) {
  // 2^32 is one more than 4294967295, the largest length that fits in 32 bits.
  constexpr std::size_t size = std::size_t{1} << 32;
  void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  const auto key = hash_vault_password({static_cast<const char*>(pages), size});
  // Unmapped before the assertions, because a failing ASSERT leaves the test at once.
  munmap(pages, size);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error(), "argon2 hash_password_into failed: Password is too long");
}

}  // namespace
}  // namespace qv::shell
