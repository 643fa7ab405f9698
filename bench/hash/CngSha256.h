// SHA-256 by Windows CNG (bcrypt.dll), fed like guard::Sha256, for the hash benchmark to set
// beside ours. One reusable hash object, so that each content costs no creation.
#pragma once
#include "Sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstddef>

class CngSha256 {
public:
    CngSha256();
    ~CngSha256();
    CngSha256(const CngSha256&) = delete;
    CngSha256& operator=(const CngSha256&) = delete;

    // False when the provider or the hash object could not be had; then nothing else works.
    bool Usable() const { return m_hash != nullptr; }
    // False when CNG refused the bytes: the digest that follows means nothing.
    bool Update(const void* data, size_t size);
    bool Final(guard::Sha256Digest& digest);
    // The whole content in one call of BCryptHash (Windows 10 and later), bytes below 4 GiB.
    bool OneCall(const void* data, size_t size, guard::Sha256Digest& digest) const;

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_HASH_HANDLE m_hash = nullptr;
};
