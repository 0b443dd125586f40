/*
 * Drives the vault service through its JSON commands and then inspects the files it leaves on
 * disk. The fixture gives each test a temporary folder and a service with a fast hash in place of
 * Argon2id. A session runs initialize, then load_client or create_client, then changes, then save;
 * the result is checked by decrypting the file separately from the service. Other tests cover
 * refused input, the plugin's wiping of passwords, and writing to a folder that does not exist.
 */
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "common/temp_dir.h"
#include "plugin_harness.h"
#include "shell/plugins/vault_format.h"
#include "shell/plugins/vault_plugin.h"
#include "shell/plugins/vault_service.h"
#include "support/atomic_file.h"

namespace qv::shell {
namespace {

namespace fs = std::filesystem;
using qv::testing::file_contents;

// A quick stand-in for the Argon2id key: the tests are about the vault, not the derivation.
Result<GuardedBytes> quick_hash(std::string_view password) {
  // The one password that fails, so a test can see how a derivation error reaches the caller of
  // initialize.
  if (password == "too long") {
    return err("argon2 hash_password_into failed: Password is too long");
  }
  GuardedBytes key(32);
  const GuardedBytes::Writer out(key);
  // Hashing without a key is deterministic: the same password gives the same 32 bytes, which lets
  // reopen derive again the key that the service sealed with.
  crypto_generichash(out.bytes().data(), out.bytes().size(),
                     reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                     nullptr, 0);
  return key;
}

// Copies plain text into guarded memory, the form in which vault records are held.
GuardedBytes secret(std::string_view text) {
  GuardedBytes bytes(text.size());
  const GuardedBytes::Writer out(bytes);
  std::copy(text.begin(), text.end(), out.bytes().begin());
  return bytes;
}

// Lists only the names of a client's records, in the map's own order. A missing client makes at()
// throw, which fails the test.
std::vector<std::string> record_keys(const VaultContents& contents, const std::string& client) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : contents.clients.at(client)) {
    keys.push_back(key);
  }
  return keys;
}

class VaultTest : public ::testing::Test {
 protected:
  // The service gets a folder that does not exist yet. Nothing here creates it, so the last
  // fixture test can check that refused calls leave no folder behind.
  VaultTest() : m_service(m_dir.path() / "data", quick_hash) {}

  // A vault file as an older session of the app left it: the legacy client with its token.
  void write_vault(const std::string& name, std::string_view password) {
    VaultContents contents;
    contents.clients["quorvantel-desktop-v1"].emplace("refreshToken", secret("rt-123"));
    contents.clients["quorvantel-desktop-v1"].emplace("other", secret("keep-me"));
    // write_file_atomically does not create folders, as the last test in this file shows, so the
    // folder has to come first.
    fs::create_directories(m_dir.path() / "data");
    ASSERT_TRUE(write_file_atomically(m_dir.path() / "data" / name,
                                      seal_vault(contents, quick_hash(password).value())));
  }

  // Sends the arguments as JSON text, so the service's own parsing and its error messages are
  // under test as well.
  Result<std::string> call(std::string_view command, const nlohmann::json& args) {
    return m_service.call(command, args.dump());
  }

  // Reads and decrypts the file itself, without asking the service, so it shows what was really
  // saved and not what the service holds in memory.
  Result<VaultContents> reopen(const std::string& name, std::string_view password) {
    return open_vault(file_contents(m_dir.path() / "data" / name), quick_hash(password).value());
  }

  // Must be declared before m_service: members are built in this order, and the service's folder
  // path is taken from m_dir.
  qv::testing::TempDir m_dir;
  VaultService m_service;
};

TEST_F(VaultTest, RemovesTheLegacyTokenAndKeepsTheRest) {
  write_vault("vault.stronghold", "seed");
  const nlohmann::json vault = {{"snapshotPath", "vault.stronghold"}};
  const nlohmann::json client = {{"snapshotPath", "vault.stronghold"},
                                 {"client", "quorvantel-desktop-v1"}};
  // The vault must be open before a client can be loaded from it, and both steps come before the
  // record is removed.
  ASSERT_TRUE(call("initialize", {{"snapshotPath", "vault.stronghold"}, {"password", "seed"}}));
  ASSERT_TRUE(call("load_client", client));
  auto removed = call("remove_store_record", {{"snapshotPath", "vault.stronghold"},
                                              {"client", "quorvantel-desktop-v1"},
                                              {"key", "refreshToken"}});
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(removed.value(), "null");
  // Removing the same record a second time still succeeds, so a caller need not know whether the
  // token was already gone.
  EXPECT_TRUE(call("remove_store_record", {{"snapshotPath", "vault.stronghold"},
                                           {"client", "quorvantel-desktop-v1"},
                                           {"key", "refreshToken"}}));
  ASSERT_TRUE(call("save", vault));
  const auto saved = reopen("vault.stronghold", "seed");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(record_keys(saved.value(), "quorvantel-desktop-v1"), std::vector<std::string>{"other"});
  // The other record must survive with its content, not just its name, through decrypting, removal
  // and sealing again.
  const GuardedBytes::Reader kept(saved.value().clients.at("quorvantel-desktop-v1").at("other"));
  EXPECT_EQ(std::string(kept.bytes().begin(), kept.bytes().end()), "keep-me");
}

TEST_F(VaultTest, AMissingFileIsAnEmptyVaultWrittenOwnerOnlyOnSave) {
  const nlohmann::json client = {{"snapshotPath", "new.vault"}, {"client", "c"}};
  ASSERT_TRUE(call("initialize", {{"snapshotPath", "new.vault"}, {"password", ""}}));
  // A vault without a file opens successfully but has no clients, so loading one fails and
  // create_client is the way to add it.
  EXPECT_EQ(call("load_client", client).error(), "no client \"c\" in vault \"new.vault\"");
  ASSERT_TRUE(call("create_client", client));
  // Creating is not repeatable: a second create_client reports the existing client instead of
  // replacing it.
  EXPECT_EQ(call("create_client", client).error(),
            "client \"c\" already exists in vault \"new.vault\"");
  ASSERT_TRUE(call("save", {{"snapshotPath", "new.vault"}}));
  const auto path = m_dir.path() / "data" / "new.vault";
  const auto first = file_contents(path);
  // Nothing changed between the two saves, so any difference in the bytes comes from the sealing
  // itself.
  ASSERT_TRUE(call("save", {{"snapshotPath", "new.vault"}}));
  EXPECT_NE(file_contents(path), first) << "every save seals with a fresh nonce";
  // Masking with perms::all leaves the nine permission bits and the set-id and sticky bits;
  // together they must be exactly 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Counts the folder's entries: the one expected is new.vault itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), {}), 1)
      << "no temporary file is left";
  const auto saved = reopen("new.vault", "");
  ASSERT_TRUE(saved);
  // A client without records is still written, so it is found again when the vault is next opened.
  EXPECT_TRUE(saved.value().clients.at("c").empty());
}

// The page ignores these failures; what matters is that a vault it cannot read is never
// overwritten, since a refused initialize leaves nothing to save.
TEST_F(VaultTest, AnUnreadableVaultIsRefusedAndLeftAsItWas) {
  write_vault("v", "right");
  auto bytes = file_contents(m_dir.path() / "data" / "v");
  auto flipped = bytes;
  // Flips a single bit in the middle of the sealed file, the smallest change that opening has to
  // notice.
  flipped[flipped.size() / 2] ^= 0x01;
  m_dir.write("data/tampered", flipped);
  // Keeps only the first 30 bytes, too little to be taken for a vault file at all.
  m_dir.write("data/truncated", bytes.substr(0, 30));
  m_dir.write("data/other-format", "legacy snapshot of another program");
  // One refused file: its name, the password tried and the complete error, which starts with that
  // name.
  struct Case {
    std::string name;
    std::string password;
    std::string error;
  };
  const std::string refused =
      ": the vault could not be opened: wrong password, or the file was altered";
  // A wrong password and an altered file give the same message, since a failed decryption cannot
  // tell them apart. Data that does not have the vault format is reported differently.
  const Case cases[] = {
      {"v", "wrong", "v" + refused},
      {"tampered", "right", "tampered" + refused},
      {"truncated", "right", "truncated: not a vault file of this app"},
      {"other-format", "right", "other-format: not a vault file of this app"},
  };
  for (const auto& c : cases) {
    const auto opened = call("initialize", {{"snapshotPath", c.name}, {"password", c.password}});
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error(), c.error);
    // The refused initialize must not leave an open entry under this name, or this save would
    // replace the user's file with an empty vault.
    EXPECT_EQ(call("save", {{"snapshotPath", c.name}}).error(),
              "vault \"" + c.name + "\" is not open: initialize it first");
  }
  EXPECT_EQ(file_contents(m_dir.path() / "data" / "v"), bytes);
  EXPECT_EQ(file_contents(m_dir.path() / "data" / "other-format"),
            "legacy snapshot of another program");
}

TEST_F(VaultTest, RefusesPathsBadArgumentsAndAFailedKeyDerivation) {
  // Only a plain file name is accepted. Each of these is empty, stands for a folder, or contains a
  // slash that could lead out of the data folder.
  for (const std::string name : {"", ".", "..", "../escape", "a/b", "/etc/passwd"}) {
    const auto opened = call("initialize", {{"snapshotPath", name}, {"password", "p"}});
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error(),
              "invalid vault file name \"" + name + "\": give a file name without folders");
  }
  // The derivation's error is passed on unchanged, without the file name that the opening errors
  // carry in front.
  EXPECT_EQ(call("initialize", {{"snapshotPath", "v"}, {"password", "too long"}}).error(),
            "argon2 hash_password_into failed: Password is too long");
  // These messages are compared in full, down to the quoted field name and value, so any change of
  // wording shows up here.
  EXPECT_EQ(call("initialize", {{"snapshotPath", "v"}}).error(),
            "invalid args for command `plugin:vault|initialize`: missing field `password`");
  EXPECT_EQ(call("load_client", {{"snapshotPath", "v"}, {"client", 7}}).error(),
            "invalid args for command `plugin:vault|load_client`: invalid type: integer `7`, "
            "expected a string");
  EXPECT_EQ(call("execute_procedure", nlohmann::json::object()).error(),
            "Command plugin:vault|execute_procedure not found");
  // Holds for all the calls above: a refused call must not create even the data folder.
  EXPECT_FALSE(fs::exists(m_dir.path() / "data"));
}

// The core's parsed copy of a call's password is wiped once the vault has its key.
TEST(VaultPlugin, WipesThePasswordFromTheCallsArgumentsOnceUsed) {
  shell::testing::PluginHarness harness;
  auto plugin = make_vault_plugin(harness.blocking(), quick_hash);
  ASSERT_TRUE(plugin->setup(harness.services()));
  // The test keeps the payload itself, so it can look at the parsed document after the plugin has
  // answered.
  const CallPayload args(R"({"snapshotPath":"wipe-test-never-saved.vault","password":"hunter2"})");
  std::promise<bool> answered;
  // The answer may come from another thread, so it is handed over through a promise.
  plugin->invoke({"plugin:vault|initialize", args, "main", nullptr}, "initialize",
                 Reply([&answered](bool ok, std::string /*text*/) { answered.set_value(ok); }));
  // Waiting for the answer comes first: the document may only be read once the plugin is done with
  // it.
  EXPECT_TRUE(answered.get_future().get());
  const auto& document = args.document().value();
  // The length stays and each character becomes NUL: the seven letters of "hunter2" turn into
  // seven zero bytes.
  EXPECT_EQ(document["password"].get<std::string>(), std::string(7, '\0'));
}

TEST(VaultFiles, WriteFailsCleanlyWhenTheFolderIsMissing) {
  qv::testing::TempDir dir;
  const auto written = write_file_atomically(dir.path() / "missing" / "f", "x");
  ASSERT_FALSE(written);
  // Only the system's reason is looked for, because the full message also holds the temporary
  // folder's path.
  EXPECT_NE(written.error().find("No such file or directory"), std::string::npos)
      << written.error();
}

}  // namespace
}  // namespace qv::shell
