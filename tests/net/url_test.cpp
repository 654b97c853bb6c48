// SPDX-License-Identifier: GPL-3.0-or-later
// User information in a URL is told from an "@" elsewhere in it, and a URL
// that carries one is refused before anything is sent.
#include <gtest/gtest.h>

#include "net/http_client.h"

namespace {

TEST(Url, UserInformationIsFoundOnlyBeforeTheHost) {
  const struct {
    const char* url;
    bool userInfo;
  } cases[] = {
      {"http://usuario:clave@servidor/", true},
      {"https://usuario@servidor:8443/tsa", true},
      {"https://:clave@servidor", true},
      {"https://servidor/tsa?correo=a@b", false},
      {"https://servidor/a@b", false},
      {"https://servidor#a@b", false},
      {"https://servidor", false},
      {"servidor@ejemplo", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlHasUserInfo(c.url), c.userInfo) << c.url;
}

TEST(Url, AUrlWithAUserIsRefusedBeforeAnyConnection) {
  HttpRequest request;
  request.url = "http://ana:secreta@127.0.0.1:9/tsa";
  HttpAnswer answer;
  HttpError error;
  EXPECT_FALSE(HttpPerform(request, answer, error));
  EXPECT_EQ(error.failure, HttpFailure::UserInUrl);
  const std::string text = HttpErrorText(error, request);
  EXPECT_EQ(text.find("secreta"), std::string::npos) << text;
  EXPECT_NE(text.find("usuario o contraseña"), std::string::npos) << text;
}

}  // namespace
