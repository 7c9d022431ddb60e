/*
 * Compares the hash, the keyed hash and the cipher with known answers, written as lower-case hex
 * so that a mismatch prints readably. The inputs are chosen by length to reach the different
 * padding, buffering and key-handling paths.
 */
#include "host/kernel/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace crypto {
namespace {

// The span only borrows the string's bytes, so the string must outlive its use.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(CryptoTest, Sha1PublishedVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // The 56-byte input forces a second padding block, and the million bytes fill exactly 15625
  // blocks, so their padding takes a block of its own.
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& k : cases) EXPECT_EQ(ToHex(Sha1Of(Bytes(k.input))), k.digest);
}

TEST(CryptoTest, Sha1InPiecesMatchesWhole) {
  std::string text(200, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  Sha1 s;
  // Since 7 does not divide 64, the tenth piece straddles the first block boundary: one byte
  // completes the block and six start the next. The last piece has 4 bytes.
  for (size_t at = 0; at < text.size(); at += 7) s.Update(text.data() + at, std::min<size_t>(7, text.size() - at));
  EXPECT_EQ(s.Final(), Sha1Of(Bytes(text)));
}

TEST(CryptoTest, HmacSha1PublishedVectors) {
  struct Case {
    std::string key, data;
    const char* mac;
  };
  // The 80-byte key exceeds the 64-byte block, so it is hashed before use; the others are padded
  // with zeros.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const Case& k : cases) EXPECT_EQ(ToHex(HmacSha1Of(Bytes(k.key), Bytes(k.data))), k.mac);
}

TEST(CryptoTest, Rc4PublishedVectors) {
  struct Case {
    std::string key, plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  for (const Case& k : cases) {
    std::string data = k.plain;
    Rc4(Bytes(k.key)).Apply(reinterpret_cast<uint8_t*>(data.data()), data.size());
    EXPECT_EQ(ToHex(Bytes(data)), k.cipher);
    // A second cipher is built from the key because the keystream must restart from its beginning
    // to undo the first pass.
    Rc4(Bytes(k.key)).Apply(reinterpret_cast<uint8_t*>(data.data()), data.size());
    EXPECT_EQ(data, k.plain);
  }
}

}  // namespace
}  // namespace crypto
