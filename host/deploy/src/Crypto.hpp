// Crypto: the OpenSSL operations components are signed and checked with (Ed25519, SHA-256).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qcl {

using Bytes = std::vector<unsigned char>;

std::optional<Bytes> decodeHex(std::string_view hex);
std::string encodeHex(const unsigned char* data, std::size_t size);

// True when signature is a valid Ed25519 signature of data by the DER (SubjectPublicKeyInfo) key.
bool verifySignature(const Bytes& publicKeyDer, std::string_view data, const Bytes& signature);

// The file's SHA-256 in lowercase hex, or nothing when it cannot be read.
std::optional<std::string> sha256File(const std::filesystem::path& path);

}  // namespace qcl
