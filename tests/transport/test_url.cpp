// URLs: scheme rules, default ports and the exact exception texts.
#include <gtest/gtest.h>

#include <toviktwo/foundation/hkexception.h>
#include <toviktwo/transport/hkurl.h>

namespace {
std::string errorOf(const std::string& url) {
  try {
    HKURL u(url, HK_PROTO_HTTP);
  } catch (const HKException& e) {
    return e.what();
  }
  return "(no exception)";
}
}  // namespace

TEST(HKURLTest, HostOnlyGetsDefaultPortAndRootPath) {
  HKURL u("http://a", HK_PROTO_HTTP);
  EXPECT_EQ(u.getScheme(), "http");
  EXPECT_EQ(u.getHost(), "a");
  EXPECT_EQ(u.getPort(), "80");
  EXPECT_EQ(u.getPath(), "/");
  EXPECT_EQ(u.getProtocolNumber(), HK_PROTO_HTTP);
  EXPECT_EQ(u.getURLcompleteString(), "http://a:80/");
}

TEST(HKURLTest, AllParts) {
  HKURL u("https://a:8443/x?y#z", HK_PROTO_HTTP);
  EXPECT_EQ(u.getScheme(), "https");
  EXPECT_EQ(u.getHost(), "a");
  EXPECT_EQ(u.getPort(), "8443");
  EXPECT_EQ(u.getPath(), "/x");
  EXPECT_EQ(u.getQuery(), "y");
  EXPECT_EQ(u.getFragment(), "z");
  EXPECT_EQ(u.getProtocolNumber(), 4);
  EXPECT_EQ(u.getURLcompleteString(), "https://a:8443/x");
}

TEST(HKURLTest, ErrorTexts) {
  EXPECT_EQ(errorOf("http://:80/"), "wrong URL scheme, missing host");
  EXPECT_EQ(errorOf("http://a:b/"), "wrong URL scheme, wrong port number");
  EXPECT_EQ(errorOf("http://a:/"), "wrong URL scheme, wrong port number");
  EXPECT_EQ(errorOf("http:/a"), "wrong URL scheme");
  EXPECT_EQ(errorOf("mailto:x"), "not supported URL scheme");
  EXPECT_EQ(errorOf("news:x"), "not supported URL scheme");
  EXPECT_EQ(errorOf("nntp:x"), "not supported URL scheme");
  EXPECT_EQ(errorOf("telnet://h"), "not supported URL scheme");
  EXPECT_EQ(errorOf("gopher://h"), "wrong URL scheme");
  EXPECT_EQ(errorOf("no scheme at all"), "missing URL scheme");
  EXPECT_EQ(errorOf("http://@h/"), "wrong URL scheme, user not defined");
  EXPECT_EQ(errorOf("http://:pw@h/"), "wrong URL scheme, user not defined");
  EXPECT_EQ(errorOf("file:/x"), "wrong URL scheme");
}

TEST(HKURLTest, DefaultPortsByScheme) {
  EXPECT_EQ(HKURL("tovik://h", HK_PROTO_HTTP).getPort(), "80");
  EXPECT_EQ(HKURL("socket://h", HK_PROTO_HTTP).getPort(), "80");
  EXPECT_EQ(HKURL("https://h", HK_PROTO_HTTP).getPort(), "443");
  EXPECT_EQ(HKURL("toviks://h", HK_PROTO_HTTP).getPort(), "443");
  EXPECT_EQ(HKURL("ftp://h", HK_PROTO_HTTP).getPort(), "23");
}

TEST(HKURLTest, ProtocolNumbersFromScheme) {
  EXPECT_EQ(HKURL("tovik://h", HK_PROTO_HTTP).getProtocolNumber(), 6);
  EXPECT_EQ(HKURL("toviks://h", HK_PROTO_HTTP).getProtocolNumber(), 7);
  EXPECT_EQ(HKURL("socket://h", HK_PROTO_HTTP).getProtocolNumber(), 9);
  EXPECT_EQ(HKURL("file:///etc/hosts", HK_PROTO_HTTP).getProtocolNumber(), 5);
  EXPECT_EQ(HKURL("ftp://h", HK_PROTO_HTTP).getProtocolNumber(), 0);
}

TEST(HKURLTest, UserInformation) {
  HKURL u("http://joe:secret@host:81/p", HK_PROTO_HTTP);
  EXPECT_EQ(u.getUserInfo(), "joe:secret");
  EXPECT_EQ(u.getUser(), "joe");
  EXPECT_EQ(u.getHost(), "host");
  EXPECT_EQ(u.getPort(), "81");
  EXPECT_EQ(u.getPath(), "/p");
}

TEST(HKURLTest, QueryAndFragmentWithoutPath) {
  HKURL q("http://h?a=1&b=2", HK_PROTO_HTTP);
  EXPECT_EQ(q.getPath(), "/");
  EXPECT_EQ(q.getQuery(), "a=1&b=2");
  HKURL f("http://h/p#top", HK_PROTO_HTTP);
  EXPECT_EQ(f.getPath(), "/p");
  EXPECT_EQ(f.getQuery(), "");
  EXPECT_EQ(f.getFragment(), "top");
}

TEST(HKURLTest, FileScheme) {
  HKURL u("file:///var/www/index.html?x", HK_PROTO_HTTP);
  EXPECT_EQ(u.getHost(), "");
  EXPECT_EQ(u.getPath(), "/var/www/index.html");
  EXPECT_EQ(u.getQuery(), "x");
}

TEST(HKURLTest, BracketedIPv6Host) {
  HKURL u("http://[::1]:2098/a", HK_PROTO_HTTP);
  EXPECT_EQ(u.getHost(), "::1");
  EXPECT_EQ(u.getPort(), "2098");
  EXPECT_EQ(u.getURLcompleteString(), "http://[::1]:2098/a");
}

TEST(HKURLTest, GetProtocolTable) {
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_HTTP), "http");
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_HTTPS), "https");
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_FILE), "file");
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_TOVIK), "tovik");
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_TOVIKS), "toviks");
  EXPECT_EQ(HKURL::getProtocol(HK_PROTO_SOCKET), "socket");
  EXPECT_EQ(HKURL::getProtocol(static_cast<HKTovikProtocols_t>(8)), "none");
  EXPECT_EQ(HKURL::getProtocol(static_cast<HKTovikProtocols_t>(0)), "none");
}

TEST(HKURLTest, ProtocolStringOfHeads) {
  EXPECT_EQ(getProtocolString(HK_PROTO_HTTP), "http");
  EXPECT_EQ(getProtocolString(HK_PROTO_SOCKET), "socket");
  EXPECT_EQ(getProtocolString(HK_PROTO_FILE), "unknown");
  EXPECT_EQ(getProtocolString(static_cast<HKTovikProtocols_t>(1)), "unknown");
}

TEST(HKURLTest, RelativeToBaseAndDirectory) {
  HKURL rel("img/a.png", "http://h:81", "pages");
  EXPECT_EQ(rel.getURLcompleteString(), "http://h:81/pages/img/a.png");
  HKURL abs("/a.png", "http://h:81", "pages");
  EXPECT_EQ(abs.getURLcompleteString(), "http://h:81/a.png");
  HKURL full("https://other/x", "http://h:81", "pages");
  EXPECT_EQ(full.getURLcompleteString(), "https://other:443/x");
  HKURL noDir("b.png", "http://h", "");
  EXPECT_EQ(noDir.getURLcompleteString(), "http://h:80/b.png");
  HKURL empty("", "http://h", "d");
  EXPECT_EQ(empty.getHost(), "");
}

TEST(HKURLTest, DefaultProtocolKeptAndEmptyUrl) {
  HKURL e;
  EXPECT_EQ(e.getDefaultProtocol(), 1);
  EXPECT_EQ(e.getProtocolNumber(), 0);
  HKURL u("http://h", static_cast<HKTovikProtocols_t>(2));
  EXPECT_EQ(u.getDefaultProtocol(), 2);
  HKURL moved(std::move(u));
  EXPECT_EQ(moved.getHost(), "h");
}
