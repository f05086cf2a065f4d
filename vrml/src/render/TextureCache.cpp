/*
 * Keeps one GL texture per texture node, and one per Background side, keyed by node address. Each
 * entry is checked against a weak pointer and a stamp that mixes the node's revision, the world
 * url and (for still images) the size limit. get dispatches on node type: ImageTexture and
 * PixelTexture go through load and loadUrls to a decoded image, while MovieTexture opens a
 * VideoDecoder once and uploads a new frame whenever the frame for the current time changes.
 * upload scales the image to the limit, expands it to RGBA and builds mipmaps. A failed load is
 * cached as id 0 and is not retried until the stamp changes.
 */
#include "TextureCache.h"

#include "FieldAccess.h"

#include "vrml/Doc2.h"
#include "vrml/System.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace vrml::render {
namespace {

// Image files larger than this are not read at all.
constexpr std::size_t kMaxImageFileBytes = std::size_t(256) << 20;

// Folds v into hash h. The result depends on the order of folding, so each stamp must combine its
// inputs in the same order on every call.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

// Opens at the end so that tellg gives the size, and refuses files over 256 MiB before allocating
// anything. Each failure sets error and returns false through a comma expression.
bool readFile(const std::string& name, std::vector<std::uint8_t>& out, std::string& error)
{
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) return error = "cannot open " + name, false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kMaxImageFileBytes) return error = "too large: " + name, false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) return error = "cannot read " + name, false;
    return true;
}

// Every image as four components, so one sampler reads them all: grey g becomes (g g g), and the
// opaque ones get alpha 255.
std::vector<std::uint8_t> rgbaOf(const TextureImage& image)
{
    // Expects pixels to hold width × height × components bytes, with components from 1 to 4. One
    // and two components copy grey into RGB; two and four keep their alpha.
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    const auto c = static_cast<std::size_t>(image.components);
    std::vector<std::uint8_t> out(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image.pixels.data() + i * c;
        std::uint8_t* q = out.data() + i * 4;
        if (c <= 2) q[0] = q[1] = q[2] = p[0];
        else q[0] = p[0], q[1] = p[1], q[2] = p[2];
        q[3] = c == 2 ? p[1] : c == 4 ? p[3] : 255;
    }
    return out;
}

// Where in the movie a MovieTexture is at world time `now`: nothing played before startTime (the
// first frame shows), speed seconds of movie per second from then on, held at stopTime (when it is
// after startTime), wrapped when looping, else held at either end.
double movieTime(const VrmlNode& node, double duration, double now)
{
    // A missing time field counts as 0.
    const auto timeOf = [&](std::string_view name) {
        const auto* f = fieldOf<VrmlSFTime>(node, name);
        return f ? f->get() : 0.0;
    };
    const double start = timeOf("startTime"), stop = timeOf("stopTime");
    const double speed = floatField(node, "speed", 1);
    const bool loop = boolField(node, "loop", false);
    // Before startTime, with no positive duration, or with a non-finite elapsed time, position 0
    // (the first frame) is shown.
    if (now < start || !(duration > 0) || !std::isfinite(now - start)) return 0;
    if (stop > start && now > stop) now = stop;
    double t = (now - start) * speed;
    // For example, start 10, speed -1, duration 4 and now 11 give t = -1 + 4 = 3, one second back
    // from the end. Without loop, the clamp then holds at 0 once playback passes the start.
    if (speed < 0) t += duration;   // backwards from the end
    if (loop) {
        t = std::fmod(t, duration);
        return t < 0 ? t + duration : t;
    }
    return std::clamp(t, 0.0, duration);
}

}  // namespace

TextureCache::~TextureCache()
{
    for (auto& [key, entry] : entries_)
        if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    for (auto& [key, entry] : panoramas_)
        if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
}

const LoadedTexture* TextureCache::get(VrmlNode& node)
{
    const std::string& type = node.nodeType().getName();
    if (type == "MovieTexture") {
        // operator[] creates a blank entry on first sight, and its empty weak pointer fails the
        // test below, so the movie gets opened.
        Entry& entry = entries_[&node];
        const std::uint64_t stamp = mix(node.revision(), std::hash<std::string>()(worldUrl_));
        // The lock test also catches a new node that reuses the address of a freed one.
        if (entry.node.lock().get() != &node || entry.stamp != stamp) {
            if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
            // Replacing the entry destroys the previous decoder. openMovie runs only here, so a
            // movie that failed to open is not tried again until the revision or the world url
            // changes.
            entry = Entry{node.weak_from_this(), stamp, {}, openMovie(node), 0};
        }
        // Runs on every call, so the shown frame follows the time given to setTime.
        showMovieFrame(node, entry);
        return entry.texture.id ? &entry.texture : nullptr;
    }
    if (type != "ImageTexture" && type != "PixelTexture") return nullptr;
    // Unlike the movie stamp, this one includes maxSize_, so a new size limit reloads still
    // images.
    const std::uint64_t stamp = mix(mix(node.revision(), static_cast<std::uint64_t>(maxSize_)), std::hash<std::string>()(worldUrl_));
    auto it = entries_.find(&node);
    // A cached failure (id 0) returns nullptr without loading again.
    if (it != entries_.end() && it->second.node.lock().get() == &node && it->second.stamp == stamp)
        return it->second.texture.id ? &it->second.texture : nullptr;
    Entry& entry = entries_[&node];
    entry.node = node.weak_from_this();
    entry.stamp = stamp;
    // The old texture is deleted before the entry is cleared; otherwise its GL name would be lost.
    if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    entry.texture = {};
    if (std::optional<TextureImage> image = load(node)) upload(*image, node, entry.texture);
    return entry.texture.id ? &entry.texture : nullptr;
}

std::optional<TextureImage> TextureCache::load(VrmlNode& node)
{
    if (node.nodeType().getName() == "PixelTexture") {
        const auto* image = fieldOf<VrmlSFImage>(node, "image");
        // A 0×0 image means none was given and is not warned about; any other image that imageOf
        // rejects is warned about.
        if (!image || (image->width() == 0 && image->height() == 0)) return std::nullopt;   // none given: untextured
        std::optional<TextureImage> out = imageOf(*image);
        if (!out) theSystem->warn("PixelTexture: an image of %dx%d pixels with %d components cannot be drawn\n",
                                  image->width(), image->height(), image->components());
        return out;
    }
    return loadUrls(node);
}

// The first url of the list that gives an image; one warning naming the last failure when none does.
std::optional<TextureImage> TextureCache::loadUrls(VrmlNode& node, std::string_view field)
{
    const auto* urls = fieldOf<VrmlMFString>(node, field);
    if (!urls || urls->size() == 0) return std::nullopt;
    // Relative urls resolve against the node's own relativeUrl when it has one, and against the
    // world's url otherwise.
    const Doc2 base(node.relativeUrl().empty() ? worldUrl_ : node.relativeUrl());
    std::string failure;
    for (std::size_t i = 0; i < urls->size(); ++i) {
        const std::string& url = (*urls)[i];
        if (url.empty()) continue;
        const Doc2 doc(url, &base);
        std::string file = doc.localName();
        std::string fetched;
        // Only http urls with no local name are fetched, into a temporary file.
        if (file.empty() && doc.urlProtocol() == "http") file = fetched = theSystem->httpFetch(doc.url());
        if (file.empty()) {
            failure = "cannot fetch " + doc.url();
            continue;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        const bool read = readFile(file, bytes, error);
        // The fetched copy is removed whether or not the read succeeded.
        if (!fetched.empty()) theSystem->removeFile(fetched);
        if (!read) {
            failure = error;
            continue;
        }
        if (std::optional<TextureImage> image = decodeImage(bytes.data(), bytes.size(), &error)) return image;
        // Decode failures are prefixed with the url; read failures already name the file.
        failure = doc.url() + ": " + error;
    }
    // Also reached when every url was empty, in which case the failure text is empty.
    theSystem->warn("%s drawn without its image: %s\n", node.nodeType().getName().c_str(), failure.c_str());
    return std::nullopt;
}

std::unique_ptr<VideoDecoder> TextureCache::openMovie(VrmlNode& node)
{
    const auto* urls = fieldOf<VrmlMFString>(node, "url");
    if (!urls || urls->size() == 0) return nullptr;
    const Doc2 base(node.relativeUrl().empty() ? worldUrl_ : node.relativeUrl());
    std::string failure;
    for (std::size_t i = 0; i < urls->size(); ++i) {
        if ((*urls)[i].empty()) continue;
        const Doc2 doc((*urls)[i], &base);
        const std::string file = doc.localName();   // movies are played from local files only
        if (file.empty()) {
            failure = "not a local file: " + doc.url();
            continue;
        }
        auto movie = std::make_unique<VideoDecoder>(file);
        // A movie is accepted only if it opens and its first frame decodes.
        if (movie->ok() && movie->frameAt(0)) return movie;
        failure = movie->ok() ? "no frame could be decoded from " + file : movie->error();
    }
    theSystem->warn("MovieTexture drawn without its movie: %s\n", failure.c_str());
    return nullptr;
}

void TextureCache::showMovieFrame(VrmlNode& node, Entry& entry)
{
    if (!entry.movie) return;
    const double shown = movieTime(node, entry.movie->duration(), time_);
    // Still running when a moment later shows another place in the movie.
    if (movieTime(node, entry.movie->duration(), time_ + 0.01) != shown) playing_ = true;
    const TextureImage* frame = entry.movie->frameAt(shown);
    // Nothing is uploaded when the decoder gives no frame, or when the frame number matches the
    // one already uploaded. A missing texture forces an upload even for the same frame.
    if (!frame || (entry.texture.id && entry.movieFrame == entry.movie->frameNumber())) return;
    entry.movieFrame = entry.movie->frameNumber();
    if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    entry.texture = {};
    upload(*frame, node, entry.texture);
}

const LoadedTexture* TextureCache::getPanorama(VrmlNode& background, int side)
{
    // The order matches the side numbers accepted by getPanorama.
    static constexpr std::string_view kFields[6] = {"frontUrl", "backUrl", "leftUrl", "rightUrl", "topUrl", "bottomUrl"};
    if (side < 0 || side >= 6) return nullptr;
    const std::uint64_t stamp = mix(mix(background.revision(), static_cast<std::uint64_t>(maxSize_)),
                                    std::hash<std::string>()(worldUrl_));
    // Keyed by node and side, so each of the six images is cached and stamped on its own.
    Entry& entry = panoramas_[{&background, side}];
    if (entry.node.lock().get() == &background && entry.stamp == stamp) return entry.texture.id ? &entry.texture : nullptr;
    if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    entry.node = background.weak_from_this();
    entry.stamp = stamp;
    entry.texture = {};
    // Panorama images are always clamped at both edges, whatever fields the node has.
    if (std::optional<TextureImage> image = loadUrls(background, kFields[side])) upload(*image, false, false, entry.texture);
    return entry.texture.id ? &entry.texture : nullptr;
}

void TextureCache::upload(const TextureImage& image, VrmlNode& node, LoadedTexture& out) const
{
    upload(image, boolField(node, "repeatS", true), boolField(node, "repeatT", true), out);
}

void TextureCache::upload(const TextureImage& image, bool repeatS, bool repeatT, LoadedTexture& out) const
{
    // The side limit is the smaller of maxSize_ and the driver's limit, and falls back to maxSize_
    // when the query gives nothing positive. For example, maxSize_ 4096 with a driver limit of
    // 2048 gives 2048.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    const int side = std::min(maxSize_, limit > 0 ? static_cast<int>(limit) : maxSize_);
    const TextureImage fitted = fitToSize(image, side);
    const std::vector<std::uint8_t> rgba = rgbaOf(fitted);
    glGenTextures(1, &out.id);
    glBindTexture(GL_TEXTURE_2D, out.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fitted.width, fitted.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The minification filter below samples mipmaps, so without them the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Unbinding keeps later texture calls from changing this texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The uploaded data is always RGBA, but components keeps the source image's count.
    out.components = image.components;
}

// Deletes textures, so the context they were made in must be current. Entries whose nodes are
// still alive are kept even if they were not drawn recently.
void TextureCache::dropExpired()
{
    for (auto it = panoramas_.begin(); it != panoramas_.end();) {
        if (it->second.node.expired()) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = panoramas_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.node.expired()) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vrml::render
