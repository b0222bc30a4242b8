/*
 * Paints a synthetic 24-bit picture in memory, in layers: a background gradient, shaded ellipses
 * over it, then texture and grain added to what is already there. Every random value comes from
 * one generator seeded by the caller, so the same seed and size repeat the picture. Adding,
 * removing or reordering a draw changes everything drawn after it.
 */
#include "photographs.h"

#include <algorithm>
#include <cmath>

namespace codec_bench {
namespace {

// A linear congruential generator; the unsigned arithmetic wraps modulo 2^32 by design.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the lowest eight bits, which repeat after short periods with a power-of-two
        // modulus, and leaves 24.
        return state_ >> 8;
    }
    // Uses 16 bits of the draw, so both bounds can occur: 0 gives low and 0xFFFF gives high.
    double Uniform(double low, double high) { return low + (high - low) * (Next() & 0xFFFF) / 65535.0; }

private:
    uint32_t state_;
};

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Limits before the cast, since converting an out-of-range double to a byte is undefined.
// Fractions are cut off: 254.9 becomes 254.
uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

// Width and height must be positive.
Picture MakePhotograph(uint32_t seed, int32_t width, int32_t height) {
    Random random(seed);
    Picture picture;
    // Rows are padded to a multiple of four bytes, as a DIB requires: width 5 needs 15 bytes and
    // gets (15 + 3) & ~3 = 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    picture.info.resize(sizeof(BITMAPINFOHEADER));
    picture.bits.resize(stride * static_cast<size_t>(height));
    auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(picture.info.data());
    h = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB,
         static_cast<DWORD>(picture.bits.size()), 2835, 2835, 0, 0};
    // Turns y counted from the top into the bottom-up storage that the positive height in the
    // header declares: with height 4, row 0 starts at 3 * stride.
    auto row = [&](int32_t y) { return picture.bits.data() + static_cast<size_t>(height - 1 - y) * stride; };

    // Sky above a horizon, ground below, both with a gentle sideways shift.
    const int32_t horizon = static_cast<int32_t>(height * random.Uniform(0.35, 0.6));
    // Braced initialisers are evaluated left to right, so the order of the draws is fixed; as
    // function arguments it would not be.
    const Rgb skyTop{random.Uniform(40, 90), random.Uniform(90, 140), random.Uniform(170, 230)};
    const Rgb skyLow{random.Uniform(180, 230), random.Uniform(190, 230), random.Uniform(200, 240)};
    const Rgb groundNear{random.Uniform(40, 90), random.Uniform(60, 110), random.Uniform(20, 50)};
    const Rgb groundFar{random.Uniform(90, 140), random.Uniform(110, 150), random.Uniform(60, 100)};
    for (int32_t y = 0; y < height; ++y) {
        // Neither division can be by zero: the first runs only when y < horizon, and horizon is at
        // most 0.6 of the height.
        const Rgb base = y < horizon ? Mix(skyTop, skyLow, static_cast<double>(y) / horizon)
                                     : Mix(groundFar, groundNear,
                                           static_cast<double>(y - horizon) / (height - horizon));
        uint8_t* p = row(y);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const double shift = 18.0 * x / width;
            // Pixels are stored blue, green, red. The shift grows from 0 to almost 18, making the
            // right side redder.
            p[0] = Clamp(base.b - shift);
            p[1] = Clamp(base.g);
            p[2] = Clamp(base.r + shift);
        }
    }

    // Objects: ellipses lit from above, drawn back to front.
    const int objects = 12 + static_cast<int>(random.Next() % 20);
    for (int i = 0; i < objects; ++i) {
        const double cx = random.Uniform(0, width), cy = random.Uniform(horizon * 0.8, height);
        const double rx = random.Uniform(0.02, 0.2) * width, ry = random.Uniform(0.02, 0.2) * height;
        const Rgb colour{random.Uniform(20, 235), random.Uniform(20, 235), random.Uniform(20, 235)};
        const int32_t top = std::max<int32_t>(0, static_cast<int32_t>(cy - ry));
        const int32_t bottom = std::min<int32_t>(height - 1, static_cast<int32_t>(cy + ry));
        for (int32_t y = top; y <= bottom; ++y) {
            const double v = (y - cy) / ry;
            // Truncation can put top just outside the ellipse: cy - ry = 10.7 gives row 10.
            // Skipping such rows also keeps the square root's argument positive.
            if (v * v >= 1) continue;
            const double half = rx * std::sqrt(1 - v * v);
            const int32_t left = std::max<int32_t>(0, static_cast<int32_t>(cx - half));
            const int32_t right = std::min<int32_t>(width - 1, static_cast<int32_t>(cx + half));
            // Falls from 1.25 at the top of the ellipse (v = -1) to 0.8 at the bottom (v = 1).
            const double light = 1.25 - 0.45 * (v + 1) / 2;
            uint8_t* p = row(y) + static_cast<size_t>(left) * 3;
            for (int32_t x = left; x <= right; ++x, p += 3) {
                const double u = (x - cx) / rx;
                // Darkens towards the sides, from 1 in the middle to 0.7 at the rim's widest
                // points.
                const double edge = 1.0 - 0.3 * u * u;
                p[0] = Clamp(colour.b * light * edge);
                p[1] = Clamp(colour.g * light * edge);
                p[2] = Clamp(colour.r * light * edge);
            }
        }
    }

    // Texture from tables (a sine per column and per row, and a diagonal
    // ripple), then film grain.
    std::vector<double> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
    const double fx = random.Uniform(0.05, 0.4), fy = random.Uniform(0.05, 0.4);
    for (int32_t x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = std::sin(x * fx);
    for (int32_t y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = std::sin(y * fy);
    std::vector<double> ripple(1024);
    // 1024 steps of 0.049 make 50.18 radians, just short of eight full waves (50.27), so the table
    // wraps with hardly a visible seam.
    for (size_t i = 0; i < ripple.size(); ++i) ripple[i] = 4.0 * std::sin(i * 0.0245 * 2);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = row(y);
        const double strength = y < horizon ? 2.0 : 9.0;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            // The mask wraps the index and needs a power-of-two table size: x = 1000, y = 20 gives
            // 1040 & 1023 = 16.
            const double texture = strength * columns[static_cast<size_t>(x)] * rows[static_cast<size_t>(y)] +
                                   ripple[static_cast<size_t>(x + 2 * y) & 1023];
            // One draw serves all three channels, each taking its own three bits; 0 to 7 less 3.5
            // centres the grain on zero.
            const uint32_t grain = random.Next();
            for (int c = 0; c < 3; ++c)
                p[c] = Clamp(p[c] + texture + static_cast<double>((grain >> (c * 4)) & 7) - 3.5);
        }
    }
    return picture;
}

}  // namespace codec_bench
