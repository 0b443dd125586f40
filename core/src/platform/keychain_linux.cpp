/*
 * Reads, writes and deletes secret items in the Secret Service through libsecret's blocking calls.
 * connect() obtains the service proxy; store, load and remove each look up the default collection
 * through it and report an Access failure until connect() has succeeded. load and remove share one
 * search that refuses locked items, while store leaves replacing a matching item to the service.
 * The mutex covers just the proxy pointer and is not held during item calls.
 */
#include <memory>
#include <mutex>

#include <libsecret/secret.h>

#include "platform/keychain.h"
#include "platform/session_bus_linux.h"

namespace qv::platform {
namespace {

// What stands in for a prompt the keychain would need: the default keyring is locked and only
// the user can unlock it, which a silent operation must never ask for.
constexpr const char* kLockedText =
    "the default keyring is locked and unlocking it needs user interaction";

// Items are matched by their two attributes alone, so `secret-tool lookup service S account A`
// finds what this store wrote, and this store finds what secret-tool wrote.
const SecretSchema* item_schema() {
  // Static because callers receive a pointer to it. The entry with the null name ends the
  // attribute list.
  static const SecretSchema schema = {"org.freedesktop.Secret.Generic",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// Frees the list nodes and drops the reference held on each item. GLib's empty list is a null
// pointer, for which unique_ptr skips the deleter.
struct ItemListFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

using Collection = std::unique_ptr<SecretCollection, GObjectUnref>;

// The names must be the ones the schema declares, and the closing nullptr ends the variadic list.
Attributes attributes_of(const KeychainItem& item) {
  return Attributes(secret_attributes_build(item_schema(), "service", item.service.c_str(),
                                            "account", item.account.c_str(), nullptr));
}

KeychainFailure access_failure(std::string text) {
  return {KeychainFailure::Stage::Access, std::move(text)};
}

KeychainFailure operation_failure(std::string text) {
  return {KeychainFailure::Stage::Operation, std::move(text)};
}

class SecretServiceKeychain final : public Keychain {
 public:
  ~SecretServiceKeychain() override {
    if (m_service != nullptr)
      g_object_unref(m_service);
  }

  // After a success, further calls return at once. A failed attempt leaves m_service null, so the
  // next call tries again.
  Result<Ok> connect() override {
    std::lock_guard lock(m_mutex);
    if (m_service != nullptr)
      return Ok{};
    GError* error = nullptr;
    // Secrets travel through a session; opening it here makes its failure show up in connect()
    // rather than in the first store or load.
    m_service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (m_service == nullptr)
      return Err{take_error_text(error)};
    return Ok{};
  }

  KeychainResult<Ok> store(const KeychainItem& item, std::string_view secret) override {
    auto collection = unlocked_default_collection();
    if (!collection)
      return Err{std::move(collection).error()};
    // The explicit length lets a secret contain zero bytes.
    const std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const Attributes attributes = attributes_of(item);
    GError* error = nullptr;
    // REPLACE overwrites an item with equal attributes. The service name doubles as the item's
    // label, which plays no part in lookups.
    SecretItem* created = secret_item_create_sync(
        collection.value().get(), item_schema(), attributes.get(), item.service.c_str(),
        value.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
    if (created == nullptr)
      return Err{operation_failure(take_error_text(error))};
    g_object_unref(created);
    return Ok{};
  }

  KeychainResult<std::optional<std::string>> load(const KeychainItem& item) override {
    // Without SECRET_SEARCH_ALL at most one item comes back, and its secret is loaded along with
    // it.
    auto items = find(item, SECRET_SEARCH_LOAD_SECRETS);
    if (!items)
      return Err{std::move(items).error()};
    if (items.value() == nullptr)
      return std::optional<std::string>{};
    auto* first = static_cast<SecretItem*>(items.value()->data);
    const std::unique_ptr<SecretValue, SecretValueUnref> value(secret_item_get_secret(first));
    // A search can succeed without the secret being loaded. Reporting that as a failure keeps it
    // distinct from a missing item.
    if (value == nullptr)
      return Err{operation_failure("the keyring did not hand out the item's secret")};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::optional<std::string>(std::string(bytes, length));
  }

  KeychainResult<Ok> remove(const KeychainItem& item) override {
    // Asking for all matches also removes duplicates another program may have written. With no
    // match the loop does nothing and the call succeeds; a failed deletion stops it, and items
    // already deleted stay deleted.
    auto items = find(item, SECRET_SEARCH_ALL);
    if (!items)
      return Err{std::move(items).error()};
    for (GList* node = items.value().get(); node != nullptr; node = node->next) {
      GError* error = nullptr;
      if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &error))
        return Err{operation_failure(take_error_text(error))};
    }
    return Ok{};
  }

 private:
  // The default collection, refused when locked: unlocking it would prompt.
  KeychainResult<Collection> unlocked_default_collection() {
    SecretService* service = connected();
    if (service == nullptr)
      return Err{access_failure("not connected to the Secret Service")};
    GError* error = nullptr;
    Collection collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    // Checked before the null test: a null collection without an error means that no collection
    // carries the default alias, which gets its own text.
    if (error != nullptr)
      return Err{access_failure(take_error_text(error))};
    if (collection == nullptr)
      return Err{access_failure("the Secret Service has no default keyring")};
    if (secret_collection_get_locked(collection.get()))
      return Err{operation_failure(kLockedText)};
    return collection;
  }

  // Every item of the default collection with the item's attributes (at most one is written);
  // a locked one fails instead of being unlocked.
  KeychainResult<ItemList> find(const KeychainItem& item, SecretSearchFlags flags) {
    auto collection = unlocked_default_collection();
    if (!collection)
      return Err{std::move(collection).error()};
    const Attributes attributes = attributes_of(item);
    GError* error = nullptr;
    ItemList items(secret_collection_search_sync(collection.value().get(), item_schema(),
                                                 attributes.get(), flags, nullptr, &error));
    // Only the error tells a failure apart, since a null list is also the answer when nothing
    // matches.
    if (error != nullptr)
      return Err{operation_failure(take_error_text(error))};
    // Items have a locked state of their own besides the collection's. One locked match fails the
    // whole search, so remove() then deletes nothing.
    for (GList* node = items.get(); node != nullptr; node = node->next) {
      if (secret_item_get_locked(static_cast<SecretItem*>(node->data)))
        return Err{operation_failure(kLockedText)};
    }
    return items;
  }

  // The pointer stays usable after the lock is released: connect() never replaces a non-null
  // m_service, and only the destructor drops it.
  SecretService* connected() {
    std::lock_guard lock(m_mutex);
    return m_service;
  }

  std::mutex m_mutex;
  SecretService* m_service = nullptr;
};

}  // namespace

std::shared_ptr<Keychain> make_system_keychain() {
  return std::make_shared<SecretServiceKeychain>();
}

}  // namespace qv::platform
