/*
 * Makes test certificates with the openssl tool and drives a gateway running as a node child. The
 * gateway's port and addresses come from the child's announcement; after that, sending frames and
 * reading the recorded ones both go through control, a blocking curl request. Waiting for frames
 * is done by polling that record.
 */
#include "common/fake_gateway.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <fmt/core.h>

namespace qv::testing {
namespace {

using namespace std::chrono_literals;

// Single quotes keep an argument with blanks, such as "/CN=qv test authority", in one piece
// through the shell, so an argument must not contain a single quote itself. The tool's output is
// discarded, and a failure reports only the command.
void run_tool(const std::vector<std::string>& argv) {
  std::string command;
  for (const auto& arg : argv) {
    command += "'" + arg + "' ";
  }
  if (std::system((command + ">/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

// curl takes any return value other than the number of bytes offered as an error and aborts the
// transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

TestCertificates::TestCertificates() {
  // The authority has to exist before any certificate is issued, because issue signs with its key
  // and certificate.
  run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-days", "1", "-subj", "/CN=qv test authority", "-keyout",
            (m_dir / "ca.key").string(), "-out", ca_file().string()});
  issue("server", "IP:127.0.0.1,DNS:localhost");
  issue("wrong", "DNS:wrong.example");
}

void TestCertificates::issue(const std::string& name, const std::string& alt_names) const {
  const auto key = (m_dir / (name + ".key")).string();
  const auto request = (m_dir / (name + ".csr")).string();
  // The host names are supplied at the signing step through this extension file; the request made
  // below carries only a subject name.
  const auto extensions = m_dir.write(name + ".ext", "subjectAltName=" + alt_names + "\n");
  run_tool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-subj", "/CN=" + name, "-keyout", key, "-out", request});
  run_tool({"openssl", "x509", "-req", "-in", request, "-CA", ca_file().string(), "-CAkey",
            (m_dir / "ca.key").string(), "-CAcreateserial", "-days", "1", "-extfile",
            extensions.string(), "-out", (m_dir / (name + ".pem")).string()});
}

FakeGateway::FakeGateway(std::optional<Tls> tls) {
  const std::string cli = std::string(QV_REPO_ROOT) + "/tools/fake-gateway/dist/cli.js";
  if (!std::filesystem::exists(cli)) {
    throw std::runtime_error("the fake gateway is not built (npm run build:gateway)");
  }
  std::vector<std::string> args = {"node", cli};
  if (tls) {
    args.insert(args.end(), {"--tls-cert", tls->cert.string(), "--tls-key", tls->key.string()});
    m_ca = tls->ca;
  }
  m_process = std::make_unique<AnnouncingChild>(std::move(args));
  const auto& ready = m_process->announcement();
  m_port = ready.at("port").get<int>();
  m_http_url = ready.at("http").get<std::string>();
  m_ws_url = ready.at("ws").get<std::string>();
}

FakeGateway::~FakeGateway() = default;

nlohmann::json FakeGateway::control(std::string_view method, std::string_view name,
                                    const nlohmann::json& body) const {
  CURL* curl = curl_easy_init();
  std::string answer;
  const std::string url = fmt::format("{}/__control/{}", m_http_url, name);
  // A null body, the default, becomes an empty payload and not the text "null".
  const std::string payload = body.is_null() ? "" : body.dump();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
  if (method != "GET") {
    // curl keeps only the pointer given for the post data, so payload must live until the transfer
    // is done. The method string above may be a temporary because curl copies it.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
  }
  if (m_ca) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_ca->c_str());
    // The control side also talks to a gateway whose certificate names another host on
    // purpose; the chain is still checked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // curl reports success for a completed transfer even if the server answered with an error, so
  // the status is checked as well: 404 / 100 is 4 and throws, 200 / 100 is 2 and passes. Without
  // any response the status stays 0.
  if (code != CURLE_OK || status / 100 != 2) {
    throw std::runtime_error(fmt::format("control {} {} failed ({}): {}", method, name,
                                         curl_easy_strerror(code), answer));
  }
  return nlohmann::json::parse(answer);
}

void FakeGateway::send(const nlohmann::json& frame, int repeat) const {
  control("POST", "send", {{"frame", frame}, {"repeat", repeat}});
}

nlohmann::json FakeGateway::wait_for_frames(
    const std::function<bool(const nlohmann::json&)>& accepts,
    std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The frames are fetched and tested before the clock is looked at, so accepts runs at least once
  // even with a timeout of zero.
  for (;;) {
    auto recorded = frames();
    if (accepts(recorded)) {
      return recorded;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the fake gateway did not receive the expected frames");
    }
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace qv::testing
