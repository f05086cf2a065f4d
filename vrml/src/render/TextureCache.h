// TextureCache: the images of ImageTexture and PixelTexture nodes, decoded, fitted to the maximum
// texture size and uploaded once, then kept until the node changes or goes; MovieTexture frames
// follow the world's time. A texture that cannot be had (missing, broken, too large) is warned
// about once through the System and drawn without.
#pragma once

#include "ImageDecoder.h"
#include "VideoDecoder.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <string_view>
#include <unordered_map>

class VrmlNode;

namespace vrml::render {

struct LoadedTexture {
    GLuint id = 0;
    int components = 0;   // as the image had them: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();   // releases the textures: the context they were made in must be current
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Where relative urls of nodes that came with the world itself resolve.
    void setWorldUrl(const std::string& url) { worldUrl_ = url; }
    // The largest side a texture is given; larger images are scaled down. Changing it reloads.
    void setMaxSize(int pixels) { maxSize_ = pixels; }
    // The world's time, which picks the frame a MovieTexture shows.
    // Starts a frame.
    void setTime(double seconds)
    {
        time_ = seconds;
        playing_ = false;
    }
    // A MovieTexture drawn since setTime is playing: the picture changes with time alone.
    bool moviesPlaying() const { return playing_; }

    // The texture of an ImageTexture, PixelTexture or MovieTexture node, loaded as needed; nullptr for other
    // nodes and for textures that could not be loaded.
    const LoadedTexture* get(VrmlNode& texture);
    // One of a Background's six panorama images (0 front, 1 back, 2 left, 3 right, 4 top, 5 bottom),
    // loaded as needed and clamped at its edges; nullptr when it has none or it cannot be loaded.
    const LoadedTexture* getPanorama(VrmlNode& background, int side);
    // Frees the textures of nodes that are gone.
    void dropExpired();

private:
    struct Entry {
        std::weak_ptr<VrmlNode> node;
        std::uint64_t stamp = 0;
        LoadedTexture texture;   // id 0: nothing to draw
        std::unique_ptr<VideoDecoder> movie;
        unsigned long movieFrame = 0;   // the frame number uploaded
    };
    std::unique_ptr<VideoDecoder> openMovie(VrmlNode& node);
    void showMovieFrame(VrmlNode& node, Entry& entry);
    std::optional<TextureImage> load(VrmlNode& node);
    std::optional<TextureImage> loadUrls(VrmlNode& node, std::string_view field = "url");
    // repeat: the image repeats beyond its edges (else it is clamped there).
    void upload(const TextureImage& image, bool repeatS, bool repeatT, LoadedTexture& out) const;
    void upload(const TextureImage& image, VrmlNode& node, LoadedTexture& out) const;

    std::unordered_map<const VrmlNode*, Entry> entries_;
    std::map<std::pair<const VrmlNode*, int>, Entry> panoramas_;
    std::string worldUrl_;
    int maxSize_ = 4096;
    double time_ = 0;
    bool playing_ = false;
};

}  // namespace vrml::render
