// MD5, SHA-1 and HMAC-SHA1 against their published test vectors.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tnc_hex.h"
#include "tnc_md5.h"
#include "tnc_mem.h"
#include "tnc_sha1.h"

namespace {

// Hashes short texts and compares the digests, as upper-case hex, with fixed expected values.
// md5Hex and shaHex feed one text to a context in pieces of a chosen size, so the tests can show
// that the digest does not depend on how the input is split. hexOf turns the raw bytes into the
// string that is compared. The HMAC tests use one call that returns a heap buffer instead of a
// context, so they free each result themselves.
std::string hexOf(const uint8_t *bytes, uint32_t n) {
  std::string s(2 * n, '\0');
  tncHexEncode(bytes, s.data(), n);
  return s;
}

// chunk must not be zero, or the loop would not advance. Empty text makes no update call at all,
// so Init followed directly by Final is covered too. With 62 characters and a chunk of 7 there are
// eight updates of 7 bytes and a last one of 6.
std::string md5Hex(const std::string &text, uint32_t chunk) {
  TncMD5Context ctx;
  tncMD5Init(&ctx);
  for (size_t i = 0; i < text.size(); i += chunk) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, text.size() - i));
    tncMD5Update(&ctx, reinterpret_cast<const uint8_t *>(text.data()) + i, n);
  }
  uint8_t digest[16];
  tncMD5Final(digest, &ctx);
  return hexOf(digest, 16);
}

std::string shaHex(const std::string &text, uint32_t chunk) {
  TncSHAContext ctx;
  tncSHAInit(&ctx);
  for (size_t i = 0; i < text.size(); i += chunk) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, text.size() - i));
    tncSHAUpdate(&ctx, reinterpret_cast<const uint8_t *>(text.data()) + i, n);
  }
  uint8_t digest[20];
  // The context comes first here, while tncMD5Final takes the digest first.
  tncSHAFinal(&ctx, digest);
  return hexOf(digest, 20);
}

TEST(Md5, Rfc1321Suite) {
  struct {
    const char *text;
    const char *digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto &c : cases) {
    // MD5 works on 64-byte blocks. Pieces of 7 straddle a block edge, since nine of them end at
    // byte 63; 64 fills a block exactly, and 1000 passes each text in a single update.
    for (uint32_t chunk : {1u, 7u, 64u, 1000u}) {
      EXPECT_EQ(md5Hex(c.text, chunk), c.digest) << c.text << " in chunks of " << chunk;
    }
  }
}

TEST(Md5, FinalReinitialisesTheContext) {
  TncMD5Context ctx;
  tncMD5Init(&ctx);
  tncMD5Update(&ctx, reinterpret_cast<const uint8_t *>("abc"), 3);
  uint8_t first[16], second[16];
  tncMD5Final(first, &ctx);
  // No Init comes before this second round: it gives the same digest only if Final has put the
  // context back to its starting state.
  tncMD5Update(&ctx, reinterpret_cast<const uint8_t *>("abc"), 3);
  tncMD5Final(second, &ctx);
  EXPECT_EQ(memcmp(first, second, 16), 0);
  char text[33];
  tncHexEncodeDigestMD5(first, text);
  // Equal digests alone could both be wrong, so the first is also held against the known value for
  // "abc". The text buffer takes 32 digits and the terminator.
  EXPECT_STREQ(text, "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Sha1, Fips180Vectors) {
  struct {
    std::string text;
    const char *digest;
  } cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
  };
  for (const auto &c : cases) {
    for (uint32_t chunk : {1u, 63u, 64u, 4096u}) {
      // The million-byte text would need a million update calls at this size, so it runs only with
      // the larger chunks.
      if (chunk == 1 && c.text.size() > 1000) continue;
      // Only the first 16 characters go into the failure message, which keeps the million-byte
      // text out of the log.
      EXPECT_EQ(shaHex(c.text, chunk), c.digest) << c.text.substr(0, 16) << " / " << chunk;
    }
  }
}

std::string unhex(const std::string &hex) {
  std::string out;
  // Testing i + 1 avoids the unsigned wrap that size() - 1 would give on an empty string, and it
  // drops an odd last digit. "0b" becomes the single byte 11.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

TEST(HmacSha1, Rfc2202Vectors) {
  struct {
    std::string key;
    std::string data;
    const char *digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
      {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
      {unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
       "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
      {std::string(20, '\x0c'), "Test With Truncation", "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
  };
  for (const auto &c : cases) {
    uint8_t *mac = tncAuthMakeDigestSHA1(
        TNC_AUTH_HMAC_SHA1, reinterpret_cast<const uint8_t *>(c.key.data()),
        static_cast<uint32_t>(c.key.size()), reinterpret_cast<const uint8_t *>(c.data.data()),
        static_cast<uint32_t>(c.data.size()));
    // Stops the test before hexOf would read through a null result.
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(hexOf(mac, 20), c.digest) << c.data;
    tncMemFree(mac);
  }
}

TEST(HmacSha1, OnlyTheHmacTypeAndBothInputsAreServed) {
  // Each call below spoils one argument and leaves the others usable, so a null result can be
  // traced to that argument.
  const uint8_t key[] = {1, 2, 3, 4};
  const uint8_t body[] = {5};
  EXPECT_EQ(tncAuthMakeDigestSHA1(1, key, 4, body, 1), nullptr);
  EXPECT_EQ(tncAuthMakeDigestSHA1(TNC_AUTH_HMAC_SHA1, nullptr, 4, body, 1), nullptr);
  EXPECT_EQ(tncAuthMakeDigestSHA1(TNC_AUTH_HMAC_SHA1, key, 4, nullptr, 1), nullptr);
}

}  // namespace
