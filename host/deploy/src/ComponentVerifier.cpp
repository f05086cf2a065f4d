/*
 * Decides whether a packed component directory may run, and returns its parsed description if so.
 * It first checks the description's signature against the launcher's public key. It then parses
 * the description and requires its identifier and session to match the launcher's values. Next it
 * hashes every listed file and compares each digest with the recorded one. Finally it scans the
 * search folders for any file the description does not list. The first failed step returns a
 * refusal message naming the file involved.
 */
#include "ComponentVerifier.hpp"

#include "Crypto.hpp"

#include <fstream>
#include <set>
#include <sstream>

namespace qcl {
namespace fs = std::filesystem;
namespace {

// Reads at most limit + 1 bytes so that an oversized file is seen as such without reading it whole.
std::optional<std::string> readSmallFile(const fs::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // If limit + 1 bytes come back, the file is larger than the limit; for the description,
    // parseManifest's size check then refuses it.
    std::string data(limit + 1, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (in.bad()) return std::nullopt;
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

ManifestResult refuse(const std::string& text) { return {std::nullopt, text}; }

// Every file under the search folders must be one the packer signed: nothing can be slipped in
// beside the component's modules.
std::string findUnsignedFile(const fs::path& directory, const std::vector<std::string>& searchPaths,
                             const std::set<std::string, std::less<>>& signedPaths) {
    for (const std::string& entry : searchPaths) {
        // A trailing slash is dropped, so "lib/" is checked as "lib"; entries that fail the path
        // check are skipped rather than scanned.
        if (!isSafeRelativePath(entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry)) continue;
        fs::path root = directory / entry;
        std::error_code error;
        if (!fs::is_directory(root, error)) continue;
        fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // Plain directories are only descended into; a symlink to a directory counts as an
            // entry that must itself be signed, because directory_options::none does not follow
            // it.
            if (it->is_directory(error) && !it->is_symlink(error)) continue;
            // The generic form uses '/' separators, matching how the description writes its paths.
            std::string relative = fs::relative(it->path(), directory, error).generic_string();
            if (!signedPaths.contains(relative)) return relative;
        }
        // An iteration error comes back as a non-empty text, so the caller refuses the component
        // just as it would for an unsigned file.
        if (error) return (root / "").generic_string() + " (" + error.message() + ")";
    }
    return {};
}

}  // namespace

ManifestResult verifyComponent(const fs::path& directory, const ComponentKeys& keys,
                               const std::vector<std::string>& searchPaths) {
    const fs::path manifestPath = directory / (keys.componentName + ".manifest");
    const fs::path signaturePath = directory / (keys.componentName + ".sig");
    std::optional<std::string> manifestText = readSmallFile(manifestPath, kMaxManifestBytes);
    if (!manifestText) return refuse("the component description " + manifestPath.string() + " is missing or unreadable");
    std::optional<std::string> signatureText = readSmallFile(signaturePath, 4096);
    if (!signatureText) return refuse("the component signature " + signaturePath.string() + " is missing or unreadable");

    std::optional<Bytes> publicKey = decodeHex(keys.publicKeyHex);
    // Trailing line feeds and carriage returns are removed, so a signature file saved with a final
    // newline still decodes as hex.
    std::string signatureHex = *signatureText;
    while (!signatureHex.empty() && (signatureHex.back() == '\n' || signatureHex.back() == '\r')) signatureHex.pop_back();
    std::optional<Bytes> signature = decodeHex(signatureHex);
    if (!publicKey) return refuse("the launcher's public key is not hexadecimal");
    // The signature is verified over the raw bytes before parsing, so the parser only ever sees
    // signed text.
    if (!signature || !verifySignature(*publicKey, *manifestText, *signature))
        return refuse("the signature of " + manifestPath.string() +
                      " does not match this launcher's key: the description was changed or packed by another build");

    ManifestResult parsed = parseManifest(*manifestText);
    if (!parsed.manifest) return refuse(manifestPath.string() + ", " + parsed.error);
    const ComponentManifest& manifest = *parsed.manifest;
    // Ties a correctly signed description to this launcher's identifier and session values, not
    // just to its key.
    if (manifest.identifier != keys.identifier || manifest.session != keys.sessionKey)
        return refuse("the component " + manifest.identifier + " was packed for another launcher build");

    std::set<std::string, std::less<>> signedPaths;
    for (const ManifestFile& file : manifest.files) {
        fs::path path = directory / file.path;
        std::optional<std::string> digest = sha256File(path);
        if (!digest) return refuse("the component is incomplete: " + path.string() + " is missing or unreadable");
        if (*digest != file.sha256) return refuse("the component was changed after packing: " + path.string());
        // A path is added only after its digest matches, so the later scan accepts only files
        // whose content has been verified.
        signedPaths.insert(file.path);
    }
    std::string extra = findUnsignedFile(directory, searchPaths, signedPaths);
    if (!extra.empty()) return refuse("the component holds a file its packer did not sign: " + (directory / extra).string());
    // Returns the parse result, which holds the manifest and an empty error.
    return parsed;
}

}  // namespace qcl
