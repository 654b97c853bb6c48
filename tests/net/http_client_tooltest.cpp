// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client against the local test server (plain and TLS): answers of
// any status, every failure kind with its text, and the program without
// libcurl through the loader seam.
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "net/curl_binding.h"
#include "tests/support/local_tsa.h"

namespace {

std::string TestDir() {
  const std::string dir =
      std::filesystem::temp_directory_path() / ("sellora-net-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A loopback port with nothing listening on it.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class HttpClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(TestDir());
    plain_ = new LocalTsa;
    tls_ = new LocalTsa;
    selfSigned_ = new LocalTsa;
    ASSERT_TRUE(plain_->Start(*dir_)) << plain_->log;
    ASSERT_TRUE(tls_->Start(*dir_, "--tls")) << tls_->log;
    ASSERT_TRUE(selfSigned_->Start(*dir_, "--self-signed")) << selfSigned_->log;
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete tls_;
    delete selfSigned_;
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }

  static HttpRequest Post(const std::string& url) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = url;
    request.contentType = "application/timestamp-query";
    request.body = {0x30, 0x00};  // not a query: openssl answers 500 for /tsa
    return request;
  }

  static std::string* dir_;
  static LocalTsa* plain_;
  static LocalTsa* tls_;
  static LocalTsa* selfSigned_;
};
std::string* HttpClient::dir_ = nullptr;
LocalTsa* HttpClient::plain_ = nullptr;
LocalTsa* HttpClient::tls_ = nullptr;
LocalTsa* HttpClient::selfSigned_ = nullptr;

TEST_F(HttpClient, AnswersOfAnyStatusOverHttpAndHttpsWithTheTestCa) {
  struct Case {
    const char* what;
    HttpRequest request;
    long status;
    std::string contentType;
    std::string body;
  };
  HttpRequest get;
  get.url = plain_->Url("/eco");
  HttpRequest tlsGet = get;
  tlsGet.url = tls_->Url("/eco", true);
  tlsGet.caFile = tls_->TlsCaFile();
  HttpRequest authorized = Post(tls_->Url("/error", true));
  authorized.caFile = tls_->TlsCaFile();
  HttpRequest auth = Post(tls_->Url("/auth", true));
  auth.caFile = tls_->TlsCaFile();
  auth.user = "ana";
  auth.password = "otra";
  const std::vector<Case> cases = {
      {"GET", get, 200, "text/plain; charset=utf-8", "hola"},
      {"GET over TLS", tlsGet, 200, "text/plain; charset=utf-8", "hola"},
      {"POST, status 500", Post(plain_->Url("/error")), 500, "text/plain", "fallo interno"},
      {"POST over TLS, status 500", authorized, 500, "text/plain", "fallo interno"},
      {"wrong password", auth, 401, "text/plain", ""},
  };
  for (const Case& c : cases) {
    HttpAnswer answer;
    HttpError error;
    ASSERT_TRUE(HttpPerform(c.request, answer, error)) << c.what << ": " << error.detail;
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.contentType, c.contentType) << c.what;
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), c.body) << c.what;
  }
}

TEST_F(HttpClient, FailuresHaveTheirKindAndASpanishText) {
  struct Case {
    const char* what;
    std::function<void(HttpRequest&)> change;
    HttpFailure failure;
    std::string text;
  };
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
  const std::vector<Case> cases = {
      {"nothing listens", [&](HttpRequest& r) { r.url = closed + "/tsa"; }, HttpFailure::Unreachable,
       "no se pudo conectar con " + closed + " ("},
      {"slow",
       [](HttpRequest& r) {
         r.url = plain_->Url("/lento");
         r.timeoutMs = 700;
       },
       HttpFailure::Timeout, plain_->Url("") + " no respondió en 700 ms"},
      {"oversized",
       [](HttpRequest& r) {
         r.url = plain_->Url("/grande");
         r.maxAnswerSize = 65536;
       },
       HttpFailure::TooLarge, "la respuesta de " + plain_->Url("") + " supera 65536 bytes"},
      {"not http", [](HttpRequest& r) { r.url = "file:///etc/passwd"; }, HttpFailure::BadUrl,
       "la dirección no es un URL http:// ni https://"},
      {"password in the clear",
       [](HttpRequest& r) {
         r.url = plain_->Url("/auth");
         r.user = "ana";
       },
       HttpFailure::InsecureAuth, "no se envían usuario y contraseña por http:// sin cifrar"},
      {"self-signed server", [](HttpRequest& r) { r.url = selfSigned_->Url("/eco", true); },
       HttpFailure::TlsVerification,
       "el certificado HTTPS de " + selfSigned_->Url("", true) + " no es de confianza ("},
      {"test CA not in the system store", [](HttpRequest& r) { r.url = tls_->Url("/eco", true); },
       HttpFailure::TlsVerification, "el certificado HTTPS de " + tls_->Url("", true)},
      {"self-signed even with another CA",
       [](HttpRequest& r) {
         r.url = selfSigned_->Url("/eco", true);
         r.caFile = tls_->TlsCaFile();
       },
       HttpFailure::TlsVerification, "el certificado HTTPS de"},
  };
  for (const Case& c : cases) {
    HttpRequest request = Post(plain_->Url("/tsa"));
    c.change(request);
    HttpAnswer answer;
    HttpError error;
    EXPECT_FALSE(HttpPerform(request, answer, error)) << c.what;
    EXPECT_EQ(error.failure, c.failure) << c.what << ": " << error.detail;
    EXPECT_EQ(HttpErrorText(error, request).rfind(c.text, 0), 0u)
        << c.what << ": " << HttpErrorText(error, request);
    EXPECT_TRUE(answer.body.empty()) << c.what;
  }
}

TEST(HttpUrl, OriginShowsNoUserInformationPathOrQuery) {
  EXPECT_EQ(HttpUrlOrigin("https://ana:secreta@tsa.example:8443/ruta?x=1"), "https://tsa.example:8443");
  EXPECT_EQ(HttpUrlOrigin("HTTP://tsa.example"), "HTTP://tsa.example");
  EXPECT_EQ(HttpUrlOrigin("ftp://tsa.example/"), "");
}

std::vector<std::string>* g_opened = nullptr;
void* RefuseEveryLibrary(const char* name) {
  g_opened->push_back(name);
  return nullptr;
}

TEST(CurlBinding, WithoutLibcurlEveryRequestFailsWithNoLibrary) {
  std::vector<std::string> opened;
  g_opened = &opened;
  ResetCurlBindingForTest({RefuseEveryLibrary, SystemLibraryLoader().symbol});
  HttpRequest request;
  request.url = "http://127.0.0.1:9/";
  HttpAnswer answer;
  HttpError error;
  EXPECT_FALSE(HttpPerform(request, answer, error));
  EXPECT_EQ(error.failure, HttpFailure::NoLibrary);
  EXPECT_EQ(HttpErrorText(error, request),
            "no se encontró libcurl (instale el paquete 'libcurl4'): no hay conexión HTTP");
  EXPECT_EQ(opened, (std::vector<std::string>{"libcurl.so.4", "libcurl-gnutls.so.4"}));
  ResetCurlBindingForTest(SystemLibraryLoader());
  EXPECT_TRUE(Curl().complete);
}

}  // namespace
