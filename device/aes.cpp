/*
 * Encrypts and decrypts 16-byte blocks with AES-128. The constructor expands the key into eleven
 * round keys, which encryption applies from 0 to 10 and decryption from 10 to 0. Each round works
 * in place on the block, through substituteAndShift, mixColumns and addRoundKey. The inverse S-box
 * and the product tables are built from kSbox and gmul on first use and then shared by all
 * objects, while the round keys belong to one object.
 */
#include "aes.h"

#include <cstring>

namespace {

// The standard AES S-box. Each byte value occurs exactly once, which is what lets InverseSbox fill
// its whole table.
const uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

struct InverseSbox
{
    uint8_t table[256];
    InverseSbox()
    {
        // Swaps index and value: kSbox[0] is 0x63, so table[0x63] becomes 0.
        for (int i = 0; i < 256; ++i)
            table[kSbox[i]] = static_cast<uint8_t>(i);
    }
};
// Built once, on first use, for every object.
const uint8_t *invSbox()
{
    // A function-local static is initialised once even when several threads arrive together.
    static const InverseSbox inverse;
    return inverse.table;
}

// Successive doublings in the AES field, one for each round key after the first; 0x80 doubled
// wraps to 0x1b.
const uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// Doubles x in the AES field. A bit shifted out of the top is folded back with 0x1b, so 0x57 gives
// 0xae and 0x80 gives 0x1b.
inline uint8_t xtime(uint8_t x)
{
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication with XOR as the addition: gmul(0x57, 3) is 0x57 ^ 0xae = 0xf9.
uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

// Byte r + 4c of the state is row r of column c, as in the block itself.
void addRoundKey(uint8_t *s, const uint8_t key[4][4])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            s[r + 4 * c] ^= key[r][c];
}

// SubBytes and ShiftRows in one pass: row r moves r places to the left
// (encrypting) or right (decrypting).
void substituteAndShift(uint8_t *s, const uint8_t *box, bool inverse)
{
    // A separate buffer, since a row's bytes are still needed after their places are refilled. For
    // row 1 of column 0, encrypting reads column 1 (s[5]) and decrypting reads column 3 (s[13]);
    // the + 4 keeps the index from going negative before & 3 wraps it.
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[r + 4 * c] = box[s[r + 4 * ((inverse ? c + 4 - r : c + r) & 3)]];
    std::memcpy(s, t, sizeof t);
}

// Products by the MixColumns factors, built once: multiplying bit by bit
// for every byte of every round took most of a frame's time.
struct Products
{
    uint8_t by2[256], by3[256], by9[256], by11[256], by13[256], by14[256];
    Products()
    {
        for (int i = 0; i < 256; ++i) {
            const auto x = static_cast<uint8_t>(i);
            by2[i] = gmul(x, 2);
            by3[i] = gmul(x, 3);
            by9[i] = gmul(x, 9);
            by11[i] = gmul(x, 11);
            by13[i] = gmul(x, 13);
            by14[i] = gmul(x, 14);
        }
    }
};

const Products &products()
{
    static const Products table;
    return table;
}

void mixColumns(uint8_t *s, bool inverse, const Products &p)
{
    for (uint8_t *col = s; col < s + 16; col += 4) {
        // Copied first, because each of the four results needs all four old bytes.
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        if (!inverse) {
            col[0] = uint8_t(p.by2[a0] ^ p.by3[a1] ^ a2 ^ a3);
            col[1] = uint8_t(a0 ^ p.by2[a1] ^ p.by3[a2] ^ a3);
            col[2] = uint8_t(a0 ^ a1 ^ p.by2[a2] ^ p.by3[a3]);
            col[3] = uint8_t(p.by3[a0] ^ a1 ^ a2 ^ p.by2[a3]);
        } else {
            // The factors 14, 11, 13 and 9 form the inverse of the 2, 3, 1, 1 matrix above, so
            // this undoes it.
            col[0] = uint8_t(p.by14[a0] ^ p.by11[a1] ^ p.by13[a2] ^ p.by9[a3]);
            col[1] = uint8_t(p.by9[a0] ^ p.by14[a1] ^ p.by11[a2] ^ p.by13[a3]);
            col[2] = uint8_t(p.by13[a0] ^ p.by9[a1] ^ p.by14[a2] ^ p.by11[a3]);
            col[3] = uint8_t(p.by11[a0] ^ p.by13[a1] ^ p.by9[a2] ^ p.by14[a3]);
        }
    }
}

} // namespace

AES::AES(const uint8_t *key)
{
    ExpandKey(key);
}

AES::~AES() = default;

// Reads 16 key bytes and replaces all round keys, so the object can be given another key.
void AES::ExpandKey(const uint8_t *key)
{
    uint8_t w[44][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            w[i][j] = key[4 * i + j];
    // Each word is the word four back XOR the previous one. Every fourth word first rotates,
    // substitutes and adds a round constant to that previous word: i = 4 takes kRcon[0], i = 40
    // takes kRcon[9].
    for (int i = 4; i < 44; ++i) {
        uint8_t t[4] = {w[i - 1][0], w[i - 1][1], w[i - 1][2], w[i - 1][3]};
        if (i % 4 == 0) {
            // t[0] is overwritten before t[3] needs its old value.
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(kSbox[t[1]] ^ kRcon[i / 4 - 1]);
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        }
        for (int j = 0; j < 4; ++j)
            w[i][j] = static_cast<uint8_t>(w[i - 4][j] ^ t[j]);
    }
    // Word c of round k is column c of that round's key matrix.
    for (int k = 0; k < 11; ++k)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                roundKeys[k][r][c] = w[4 * k + c][r];
}

void AES::EncryptBlock(uint8_t *block)
{
    const Products &p = products();
    addRoundKey(block, roundKeys[0]);
    for (int round = 1; round <= 10; ++round) {
        substituteAndShift(block, kSbox, false);
        // AES leaves the column mixing out of its last round.
        if (round != 10)
            mixColumns(block, false, p);
        addRoundKey(block, roundKeys[round]);
    }
}

void AES::DecryptBlock(uint8_t *block)
{
    const Products &p = products();
    const uint8_t *inverse = invSbox();
    // Undoes encryption from the end: key 10 comes off first, then each pass reverses one
    // substitution and shift, removes the key before it and unmixes. Round 0 has nothing to unmix,
    // since only key 0 preceded the first substitution.
    addRoundKey(block, roundKeys[10]);
    for (int round = 9; round >= 0; --round) {
        substituteAndShift(block, inverse, true);
        addRoundKey(block, roundKeys[round]);
        if (round != 0)
            mixColumns(block, true, p);
    }
}

uint8_t *AES::Encrypt(uint8_t *buffer, int32_t length)
{
    // "abc" gives 4, which is one whole block.
    if (length == 0)
        length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(buffer))) + 1;
    // A length of 20 runs at offsets 0 and 16, so 32 bytes change.
    for (int32_t offset = 0; offset < length; offset += 16)
        EncryptBlock(buffer + offset);
    return buffer;
}

uint8_t *AES::Decrypt(uint8_t *buffer, int32_t length)
{
    for (int32_t offset = 0; offset < length; offset += 16)
        DecryptBlock(buffer + offset);
    return buffer;
}
