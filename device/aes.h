#pragma once

#include <cstdint>

// AES-128 in ECB mode, in place, without padding or IV. An object holds
// one expanded key; keep it for as long as the key is used (a session's
// frames) rather than expanding the key for every frame.
class AES
{
public:
    explicit AES(const uint8_t *key);
    virtual ~AES();

    void ExpandKey(const uint8_t *key);
    void EncryptBlock(uint8_t *block);
    void DecryptBlock(uint8_t *block);

    // length 0: the zero-terminated text plus its terminator; negative: nothing.
    // A last partial block is processed whole, so the buffer must reach the
    // next multiple of 16.
    uint8_t *Encrypt(uint8_t *buffer, int32_t length);
    // length 0 or negative: nothing.
    uint8_t *Decrypt(uint8_t *buffer, int32_t length);

private:
    uint8_t roundKeys[11][4][4];
};
