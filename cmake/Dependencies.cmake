# Every library comes from a Debian package (listed in scripts/deps); nothing is downloaded at
# build time.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS headers url)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
find_package(mimalloc REQUIRED)
find_package(spdlog REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
# The TODO scanner's comment pattern needs Unicode word boundaries and white space.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
# The vault key's Argon2id: its fixed salt is 32 bytes, and libsodium takes only 16.
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)

if(QV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
