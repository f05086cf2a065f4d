/*
 * Hex conversion, Ed25519 signature checking and SHA-256 file hashing, all over OpenSSL's EVP
 * interface. Each OpenSSL object is held in a unique_ptr with one of the deleters below, so every
 * early failure return still frees what was allocated.
 */
#include "Crypto.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>

namespace qcl {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Accepts both letter cases and gives -1 for any other character, which callers treat as a
// refusal.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Odd length or any non-hex digit gives nullopt, and an empty string gives an empty Bytes. For
// example, "0fA1" becomes {0x0f, 0xa1}: high = 0 and low = 15 give 15, then high = 10 and low = 1
// give 161.
std::optional<Bytes> decodeHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    Bytes out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int high = hexValue(hex[2 * i]);
        int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return out;
}

// Always lowercase, high nibble first. For example, {0x0f, 0xa0} gives "0fa0", and sha256File
// relies on this lowercase form.
std::string encodeHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

bool verifySignature(const Bytes& publicKeyDer, std::string_view data, const Bytes& signature) {
    const unsigned char* cursor = publicKeyDer.data();
    // d2i_PUBKEY reads a SubjectPublicKeyInfo and moves cursor forward; on bad DER it gives null,
    // and the function returns false.
    std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(publicKeyDer.size())));
    // A well-formed key of any other algorithm is refused as well, so only Ed25519 signatures can
    // pass.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest is null because Ed25519 signs the message itself; that is why the one-shot
    // EVP_DigestVerify is used below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::optional<std::string> sha256File(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::vector<char> buffer(1 << 16);
    // Reads 64 KiB blocks. The last short read sets eof and fail, but gcount still reports its
    // bytes, so they are hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) return std::nullopt;
    }
    // bad() separates a real read error from the normal end of the file.
    if (in.bad()) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
    return encodeHex(digest, length);
}

}  // namespace qcl
