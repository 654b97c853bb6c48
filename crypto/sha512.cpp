// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/sha512.h"

#include <cstring>

namespace {

// FIPS 180-4 4.2.3: the first 64 bits of the fractional parts of the cube
// roots of the first eighty primes.
constexpr uint64_t kRound[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// FIPS 180-4 5.3.5 (SHA-512) and 5.3.4 (SHA-384).
constexpr uint64_t kInit512[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                  0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                  0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
// Starting from different values keeps a SHA-384 digest from being a plain prefix of the SHA-512
// digest of the same message; Compress512 serves both.
constexpr uint64_t kInit384[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                  0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                  0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// n must be 1..63: at 0 the left shift would be by 64, which is undefined. The callers pass
// constants between 1 and 61.
constexpr uint64_t Rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }
constexpr uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Goes byte by byte, so p needs no alignment and the host byte order does not matter: 01 02 .. 08
// gives 0x0102030405060708.
uint64_t LoadBe64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

uint32_t LoadBe32(const uint8_t* p) {
  // The widening to uint32_t comes before the shift; a plain byte promotes to int, where 0x80 <<
  // 24 would reach the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// FIPS 180-4 6.4.2.
void Compress512(uint64_t state[8], const uint8_t block[128]) {
  uint64_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = LoadBe64(block + 8 * t);
  // Each new word reaches back 16 places, so the sixteen message words must be loaded first. Sums
  // wrap modulo 2^64, as the standard requires.
  for (int t = 16; t < 80; ++t) {
    const uint64_t s0 = Rotr(w[t - 15], 1) ^ Rotr(w[t - 15], 8) ^ (w[t - 15] >> 7);
    const uint64_t s1 = Rotr(w[t - 2], 19) ^ Rotr(w[t - 2], 61) ^ (w[t - 2] >> 6);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 80; ++t) {
    // t1 and t2 are both taken from the old working variables, so they must be complete before the
    // shift below overwrites any of them.
    const uint64_t t1 =
        h + (Rotr(e, 14) ^ Rotr(e, 18) ^ Rotr(e, 41)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
    const uint64_t t2 = (Rotr(a, 28) ^ Rotr(a, 34) ^ Rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
    // The shift runs from h down to a so that each variable is read before it is replaced; e needs
    // the old d, one line ahead of d taking c.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the result to the incoming state chains the blocks and keeps the compression from being
  // run backwards.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// FIPS 180-4 6.1.2.
void Compress1(uint32_t state[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = LoadBe32(block + 4 * t);
  // The rotation by one bit is what separates the SHA-1 schedule from that of SHA-0; without it
  // the digests would be wrong.
  for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    // Four phases of twenty rounds, each with its own constant: choice (b selects c or d), parity,
    // majority, then parity again.
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5a827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ed9eba1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d;
      k = 0xca62c1d6;
    }
    const uint32_t temp = Rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    // Must read b before the next line replaces it with a.
    c = Rotl(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

// Feeds whole blocks straight from the input and keeps only a tail.
template <size_t N, typename Compress, typename State>
void Absorb(State* state, uint8_t (&block)[N], size_t& fill, const uint8_t* data, size_t length,
            Compress compress) {
  // Leaves before any memcpy, so data may be null when length is 0.
  if (length == 0) return;
  if (fill > 0) {
    // Tops up a partial block first. With N = 128, fill = 100 and length = 50, take is 28; the
    // block is compressed and the other 22 bytes start the next one.
    const size_t take = length < N - fill ? length : N - fill;
    std::memcpy(block + fill, data, take);
    fill += take;
    data += take;
    length -= take;
    // The block is still short. Falling through would set fill to the remaining length, 0, and
    // lose the bytes gathered so far.
    if (fill < N) return;
    compress(state, block);
    fill = 0;
  }
  // A full block is compressed at once, never held back, so fill stays below N between calls; the
  // padding arithmetic in the Finish functions relies on that.
  for (; length >= N; data += N, length -= N) compress(state, data);
  if (length > 0) std::memcpy(block, data, length);
  fill = length;
}

}  // namespace

// The block buffer is not cleared: Absorb compresses it only after filling all of it.
void Sha512Init(Sha512Context& context) {
  std::memcpy(context.state, kInit512, sizeof kInit512);
  context.totalBytes = 0;
  context.blockFill = 0;
  context.digestBytes = 64;
}

void Sha384Init(Sha512Context& context) {
  std::memcpy(context.state, kInit384, sizeof kInit384);
  context.totalBytes = 0;
  context.blockFill = 0;
  // The first six of the eight state words, which is where Sha512Finish stops.
  context.digestBytes = 48;
}

void Sha512Update(Sha512Context& context, const uint8_t* data, size_t length) {
  // Counted here and not in Absorb, so the padding that Sha512Finish feeds through Absorb never
  // enters the message length.
  context.totalBytes += length;
  Absorb(context.state, context.block, context.blockFill, data, length, Compress512);
}

Bytes Sha512Finish(Sha512Context& context) {
  // FIPS 180-4 5.1.2: 1 bit, zeros, then the 128-bit message length in bits.
  const uint64_t bits = context.totalBytes * 8;
  // The three bits that the multiplication by 8 pushes out of 64. For 2^61 bytes, bits is 0 and
  // highBits is 1.
  const uint64_t highBits = context.totalBytes >> 61;
  uint8_t pad[128 + 16] = {0x80};
  // Pads to 112 modulo 128, leaving 16 bytes for the length. A fill of 3 gets 109 bytes and ends
  // in one block; a fill of 120 has no room for the length, gets 120 and ends in two. The result
  // is 1..128, so the 0x80 byte always fits and pad is never overrun.
  const size_t padLength = (context.blockFill < 112 ? 112 : 240) - context.blockFill;
  uint8_t length[16];
  for (int i = 0; i < 8; ++i) {
    length[i] = static_cast<uint8_t>(highBits >> (56 - 8 * i));
    length[8 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  }
  // Leaves blockFill at 112, so the 16 length bytes that follow complete the last block and
  // trigger its compression.
  Absorb(context.state, context.block, context.blockFill, pad, padLength, Compress512);
  Absorb(context.state, context.block, context.blockFill, length, 16, Compress512);
  Bytes out(context.digestBytes);
  // Most significant byte of each word first: byte 9 comes from word 1, shifted right by 48.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(context.state[i / 8] >> (56 - 8 * (i % 8)));
  return out;
}

Bytes Sha512(const uint8_t* data, size_t length) {
  Sha512Context context;
  Sha512Init(context);
  Sha512Update(context, data, length);
  return Sha512Finish(context);
}

Bytes Sha384(const uint8_t* data, size_t length) {
  Sha512Context context;
  Sha384Init(context);
  Sha512Update(context, data, length);
  return Sha512Finish(context);
}

void Sha1Init(Sha1Context& context) {
  static constexpr uint32_t kInit[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  std::memcpy(context.state, kInit, sizeof kInit);
  context.totalBytes = 0;
  context.blockFill = 0;
}

void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length) {
  context.totalBytes += length;
  Absorb(context.state, context.block, context.blockFill, data, length, Compress1);
}

Bytes Sha1Finish(Sha1Context& context) {
  // SHA-1 has a 64-bit length field, so there is no high half to keep here.
  const uint64_t bits = context.totalBytes * 8;
  uint8_t pad[64] = {0x80};
  // The same scheme with 64-byte blocks and 8 length bytes: a fill of 3 gets 53 bytes, a fill of
  // 60 gets 60 and spills into a second block. The largest value, 64, is exactly the size of pad.
  const size_t padLength = (context.blockFill < 56 ? 56 : 120) - context.blockFill;
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Absorb(context.state, context.block, context.blockFill, pad, padLength, Compress1);
  Absorb(context.state, context.block, context.blockFill, length, 8, Compress1);
  Bytes out(20);
  // Words are 32 bits here: byte 5 comes from word 1, shifted right by 16.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(context.state[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

Bytes Sha1(const uint8_t* data, size_t length) {
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, data, length);
  return Sha1Finish(context);
}
