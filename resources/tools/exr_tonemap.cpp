// Turns a linear HDR world panorama (OpenEXR) into the small 8-bit preview background.
// ImageMagick as shipped on Debian is built without HDRI and clips everything above 1.0
// on reading, which burns out the sky; this keeps the highlights by tone-mapping first.
//
//   exr_tonemap IN.exr OUT.ppm WIDTH HEIGHT [KEY]
//
// The picture is box-filtered to WIDTH x HEIGHT in linear light, then mapped with the
// global Reinhard operator (log-average luminance scaled to KEY, white point at the
// 99.5th luminance percentile so a lone sun disc does not darken the whole scene) and
// encoded with the sRGB curve.
#include <ImfArray.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double finiteOrZero(double v)
{
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

// Weights of the source cells [0, n) that overlap output cell i of m cells.
std::vector<std::vector<std::pair<int, double>>> boxWeights(int n, int m)
{
    std::vector<std::vector<std::pair<int, double>>> w(m);
    const double step = double(n) / m;
    for (int i = 0; i < m; ++i) {
        const double a = i * step, b = (i + 1) * step;
        for (int s = int(std::floor(a)); s < int(std::ceil(b)) && s < n; ++s) {
            const double cover = std::min(b, s + 1.0) - std::max(a, double(s));
            if (cover > 0)
                w[i].push_back({s, cover / step});
        }
    }
    return w;
}

unsigned char srgb8(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<unsigned char>(std::lround(v * 255.0));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s IN.exr OUT.ppm WIDTH HEIGHT [KEY]\n", argv[0]);
        return 2;
    }
    const int outW = std::atoi(argv[3]);
    const int outH = std::atoi(argv[4]);
    const double key = argc > 5 ? std::atof(argv[5]) : 0.18;
    if (outW <= 0 || outH <= 0 || !(key > 0)) {
        std::fprintf(stderr, "bad size or key\n");
        return 2;
    }

    try {
        Imf::RgbaInputFile in(argv[1]);
        const Imath::Box2i dw = in.dataWindow();
        const int w = dw.max.x - dw.min.x + 1;
        const int h = dw.max.y - dw.min.y + 1;
        Imf::Array2D<Imf::Rgba> px(h, w);
        in.setFrameBuffer(&px[0][0] - dw.min.x - dw.min.y * w, 1, w);
        in.readPixels(dw.min.y, dw.max.y);

        const auto wx = boxWeights(w, outW);
        const auto wy = boxWeights(h, outH);
        std::vector<Rgb> small(size_t(outW) * outH);
        for (int oy = 0; oy < outH; ++oy)
            for (int ox = 0; ox < outW; ++ox) {
                Rgb acc;
                for (const auto& [sy, fy] : wy[oy])
                    for (const auto& [sx, fx] : wx[ox]) {
                        const Imf::Rgba& p = px[sy][sx];
                        const double f = fx * fy;
                        acc.r += f * finiteOrZero(p.r);
                        acc.g += f * finiteOrZero(p.g);
                        acc.b += f * finiteOrZero(p.b);
                    }
                small[size_t(oy) * outW + ox] = acc;
            }

        std::vector<double> lum(small.size());
        double logSum = 0;
        for (size_t i = 0; i < small.size(); ++i) {
            lum[i] = 0.2126 * small[i].r + 0.7152 * small[i].g + 0.0722 * small[i].b;
            logSum += std::log(1e-6 + lum[i]);
        }
        const double logAvg = std::exp(logSum / double(lum.size()));
        const double scale = key / logAvg;
        std::vector<double> sorted(lum);
        std::sort(sorted.begin(), sorted.end());
        const double white = std::max(1.0, scale * sorted[size_t(0.995 * double(sorted.size() - 1))]);

        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) {
            std::perror(argv[2]);
            return 1;
        }
        std::fprintf(out, "P6\n%d %d\n255\n", outW, outH);
        for (size_t i = 0; i < small.size(); ++i) {
            const double lm = scale * lum[i];
            const double ld = lm * (1.0 + lm / (white * white)) / (1.0 + lm);
            const double k = lum[i] > 0 ? ld / lum[i] : 0.0;
            const unsigned char rgb[3] = {srgb8(k * small[i].r), srgb8(k * small[i].g), srgb8(k * small[i].b)};
            std::fwrite(rgb, 1, 3, out);
        }
        if (std::fclose(out) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        std::fprintf(stderr, "%s: %dx%d -> %dx%d, log-average luminance %.4f, white %.2f\n", argv[1], w, h, outW,
                     outH, logAvg, white);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
