// qclsign: makes a build's component keys (once) and signs component descriptions with them.
//   qclsign keygen DIR        keys in DIR (kept when present) and DIR/ComponentKeys.hpp for the launcher
//   qclsign sign KEY FILE     prints the hex Ed25519 signature of FILE made with the private KEY (PEM)
#include "Crypto.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Deleters that let unique_ptr free OpenSSL objects and close files on every return path.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Null when the file cannot be opened or is not an unencrypted PEM private key; no passphrase
// callback is given.
Key readPrivateKey(const fs::path& path) {
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "r"));
    if (!file) return nullptr;
    return Key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

Key makePrivateKey(const fs::path& path) {
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) return nullptr;
    Key key(raw);
    // umask 077 while fopen creates the file gives owner-only permissions. The old mask is
    // restored at once, so later files are unaffected.
    mode_t old = umask(077);  // the private key is readable by its owner only
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "w"));
    umask(old);
    if (!file || PEM_write_PrivateKey(file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return nullptr;
    return key;
}

// An empty string when RAND_bytes fails; otherwise 2 * bytes lowercase hex digits, for example 32
// bytes giving 64.
std::string randomHex(std::size_t bytes) {
    std::string buffer(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buffer.data()), static_cast<int>(bytes)) != 1) return {};
    return qcl::encodeHex(reinterpret_cast<const unsigned char*>(buffer.data()), bytes);
}

// An unreadable file reads as an empty string, which is why sign checks readability first.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes only when the text changes, so a rebuild does not recompile the launcher for nothing.
bool writeIfChanged(const fs::path& path, const std::string& text) {
    std::error_code error;
    // Identical content is left alone, so the file's timestamp does not change.
    if (fs::exists(path, error) && readText(path) == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int keygen(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    const fs::path keyPath = dir / "component_key.pem";
    const fs::path valuesPath = dir / "component_values.txt";
    // An existing key is reused, so the public key built into the launcher stays the same across
    // rebuilds.
    Key key = fs::exists(keyPath) ? readPrivateKey(keyPath) : makePrivateKey(keyPath);
    if (!key) {
        std::cerr << "qclsign: cannot read or make the key " << keyPath << "\n";
        return 1;
    }
    std::string values = fs::exists(valuesPath) ? readText(valuesPath) : "";
    std::istringstream in(values);
    std::string session, identifier;
    in >> session >> identifier;
    if (session.size() != 64 || identifier.size() != 32) {
        session = randomHex(32);
        identifier = randomHex(16);
        if (session.empty() || !writeIfChanged(valuesPath, session + "\n" + identifier + "\n")) {
            std::cerr << "qclsign: cannot write " << valuesPath << "\n";
            return 1;
        }
    }
    unsigned char* der = nullptr;
    // With der null, i2d_PUBKEY allocates the buffer itself, which OPENSSL_free releases below.
    int length = i2d_PUBKEY(key.get(), &der);
    if (length <= 0) return 1;
    std::string publicHex = qcl::encodeHex(der, static_cast<std::size_t>(length));
    OPENSSL_free(der);
    // The same hex public key, session and identifier that the launcher's ComponentKeys are filled
    // from at build time.
    std::string header = "// Made by qclsign keygen: the component keys of this build.\n#pragma once\n"
                         "#define QCL_BUILD_PUBLIC_KEY \"" + publicHex + "\"\n"
                         "#define QCL_BUILD_SESSION_KEY \"" + session + "\"\n"
                         "#define QCL_BUILD_IDENTIFIER_DIGITS \"" + identifier + "\"\n";
    return writeIfChanged(dir / "ComponentKeys.hpp", header) ? 0 : 1;
}

int sign(const fs::path& keyPath, const fs::path& filePath) {
    Key key = readPrivateKey(keyPath);
    if (!key) {
        std::cerr << "qclsign: cannot read the key " << keyPath << "\n";
        return 1;
    }
    // Checked separately because readText would turn an unreadable file into an empty text and
    // sign that.
    std::ifstream probe(filePath, std::ios::binary);
    if (!probe) {
        std::cerr << "qclsign: cannot read " << filePath << "\n";
        return 1;
    }
    std::string data = readText(filePath);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    // Ed25519 allows only one-shot signing. This first EVP_DigestSign call with a null output just
    // reports the signature size.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        std::cerr << "qclsign: signing failed\n";
        return 1;
    }
    std::string signature(size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(signature.data());
    // The second call writes the signature, and size becomes its actual length.
    if (EVP_DigestSign(ctx.get(), out, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        std::cerr << "qclsign: signing failed\n";
        return 1;
    }
    std::cout << qcl::encodeHex(out, size) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3) return keygen(argv[2]);
    if (command == "sign" && argc == 4) return sign(argv[2], argv[3]);
    // Exit status 2 marks a usage error, distinct from the status 1 of a failed command.
    std::cerr << "usage: qclsign keygen DIR | qclsign sign KEY.pem FILE\n";
    return 2;
}
