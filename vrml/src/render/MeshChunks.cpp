/*
 * Splits an indexed triangle mesh into compact chunks that can be culled as a whole. chunksOf
 * reorders the triangles along a Morton curve of their centres, so that each run of
 * kTrianglesPerChunk consecutive triangles lies close together. For each run it records a bounding
 * sphere and a cone around the face normals, which facesAway uses. The chunk ranges point into the
 * reordered indices, so drawing must use that array.
 */
#include "MeshChunks.h"

#include <algorithm>
#include <cmath>

namespace vrml::render {

namespace {

// Spreads the low 10 bits of v three apart, for interleaving three coordinates.
std::uint32_t spread(std::uint32_t v)
{
    // Keeps 10 bits and moves bit i to bit 3i with repeated shifts and masks, so 0b11 becomes
    // 0b1001.
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

// Triangles ordered by the Morton code of their centres in the mesh's box.
void orderBySpace(const std::vector<float>& vertices, std::size_t stride, std::vector<std::uint32_t>& indices)
{
    const std::size_t triangles = indices.size() / 3;
    // The bounds cover only the corners the indices reach, not every stored vertex.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (std::uint32_t i : indices)
        for (int k = 0; k < 3; ++k) {
            const float v = vertices[std::size_t{i} * stride + k];
            low[k] = std::min(low[k], v), high[k] = std::max(high[k], v);
        }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys(triangles);   // code, triangle
    for (std::size_t t = 0; t < triangles; ++t) {
        std::uint32_t code = 0;
        for (int k = 0; k < 3; ++k) {
            float centre = 0;
            for (int c = 0; c < 3; ++c) centre += vertices[std::size_t{indices[3 * t + c]} * stride + k] / 3;
            const float span = high[k] - low[k];
            // Each centre coordinate maps to 0..1 within the box; a flat axis or a non-finite
            // centre gives 0. The clamped value is scaled to 0..1023, spread and shifted by the
            // axis number, which makes a 30-bit code.
            const float unit = span > 0 && std::isfinite(centre) ? (centre - low[k]) / span : 0;
            code |= spread(static_cast<std::uint32_t>(std::clamp(unit, 0.0f, 1.0f) * 1023)) << k;
        }
        keys[t] = {code, static_cast<std::uint32_t>(t)};
    }
    // Pairs sort by code and then by triangle number, so triangles with equal codes keep their
    // earlier order.
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> ordered;
    ordered.reserve(indices.size());
    for (const auto& [code, t] : keys) ordered.insert(ordered.end(), &indices[3 * t], &indices[3 * t] + 3);
    indices.swap(ordered);
}

}  // namespace

std::vector<MeshChunk> chunksOf(const std::vector<float>& vertices, std::size_t stride,
                                std::vector<std::uint32_t>& indices)
{
    orderBySpace(vertices, stride, indices);
    std::vector<MeshChunk> chunks;
    const std::size_t triangles = indices.size() / 3;
    auto corner = [&](std::size_t i) { return &vertices[std::size_t{indices[i]} * stride]; };
    // The last chunk takes whatever is left: 1100 triangles give chunks of 512, 512 and 76.
    for (std::size_t first = 0; first < triangles; first += kTrianglesPerChunk) {
        const std::size_t last = std::min(triangles, first + kTrianglesPerChunk);
        MeshChunk c;
        c.firstIndex = static_cast<std::uint32_t>(first * 3);
        c.indexCount = static_cast<std::uint32_t>((last - first) * 3);
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        double sum[3] = {0, 0, 0};
        std::vector<std::array<float, 3>> normals;
        normals.reserve(last - first);
        for (std::size_t t = first; t < last; ++t) {
            const float *a = corner(3 * t), *b = corner(3 * t + 1), *d = corner(3 * t + 2);
            for (const float* p : {a, b, d})
                for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
            // The face normal is the cross product of two edges in corner order; zero-area
            // triangles still widen the box above but add no normal.
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            std::array<float, 3> n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (!(len > 0) || !std::isfinite(len)) continue;   // no area: never drawn, never in the way
            for (float& v : n) v /= len;
            for (int k = 0; k < 3; ++k) sum[k] += n[k];
            normals.push_back(n);
        }
        double r2 = 0;
        for (int k = 0; k < 3; ++k) {
            c.center[k] = (low[k] + high[k]) / 2;
            r2 += double(high[k] - low[k]) * (high[k] - low[k]) / 4;
        }
        c.radius = static_cast<float>(std::sqrt(r2));
        const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        // When there are no usable normals, or they cancel out, axis keeps its default and
        // backCullable stays false, so the chunk is never back-culled.
        if (len > 1e-9 && !normals.empty()) {
            for (int k = 0; k < 3; ++k) c.axis[k] = static_cast<float>(sum[k] / len);
            float minCos = 1;
            for (const auto& n : normals) minCos = std::min(minCos, n[0] * c.axis[0] + n[1] * c.axis[1] + n[2] * c.axis[2]);
            // Cullable only when every normal lies within about 89.4 degrees of the axis (cosine
            // above 0.01).
            c.backCullable = minCos > 0.01f;
            c.cosSpread = std::clamp(minCos, 0.0f, 1.0f);
            c.sinSpread = std::sqrt(1 - c.cosSpread * c.cosSpread);
        }
        chunks.push_back(c);
    }
    return chunks;
}

bool facesAway(const MeshChunk& c, const float eye[3])
{
    if (!c.backCullable) return false;
    const float d[3] = {c.center[0] - eye[0], c.center[1] - eye[1], c.center[2] - eye[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An eye inside or on the sphere, or a NaN distance, never culls.
    if (!(distance > c.radius)) return false;
    // For every point p of the chunk and every face normal n within the spread of the axis,
    // (p − eye)·n > 0 holds when cos(angle(d, axis)) > (r/|d| + sin spread) / cos spread.
    const float cosAngle = (d[0] * c.axis[0] + d[1] * c.axis[1] + d[2] * c.axis[2]) / distance;
    // With the axis along d and no spread this reads 1 > r/distance, which holds whenever the eye
    // is outside the sphere.
    return cosAngle * c.cosSpread > c.radius / distance + c.sinSpread;
}

}  // namespace vrml::render
