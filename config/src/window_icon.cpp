#include "window_icon.hpp"

#include <algorithm>
#include <cmath>

namespace config {
namespace {

struct Colour {
    double r, g, b;  // 0..255
};

constexpr Colour board_colour{58, 58, 62};
constexpr Colour board_edge_colour{34, 34, 38};
constexpr Colour crown_colour{44, 44, 48};
constexpr Colour tassel_colour{96, 96, 102};

// The colour at a point of the 32 x 32 canvas, or none for the transparent ground.
// Later shapes are drawn over earlier ones.
const Colour* paint_at(double x, double y) {
    const Colour* paint = nullptr;

    // Crown: the part that sits on the head, a band narrowing slightly downwards
    // with a rounded lower edge.
    const double crown_half_width = 8.5 - (y - 12.0) * 0.12;
    const double crown_bottom = 21.5 - std::pow((x - 16.0) / 8.5, 2) * 2.0;
    if (y >= 12.0 && y <= crown_bottom && std::abs(x - 16.0) <= crown_half_width)
        paint = &crown_colour;

    // Board: the flat square seen at an angle, a wide diamond.
    const double board = std::abs(x - 16.0) / 15.0 + std::abs(y - 11.0) / 6.5;
    if (board <= 1.0) paint = board <= 0.86 ? &board_colour : &board_edge_colour;

    // Tassel: a cord from the button to the right corner, hanging down to a tuft.
    const bool cord_across = y >= 10.4 && y <= 11.6 && x >= 16.0 && x <= 26.6;
    const bool cord_down = x >= 25.4 && x <= 26.6 && y >= 10.4 && y <= 21.0;
    const bool tuft = x >= 24.6 && x <= 27.4 && y >= 20.0 && y <= 25.5;
    const bool button = std::hypot(x - 16.0, y - 11.0) <= 1.6;
    if (cord_across || cord_down || tuft || button) paint = &tassel_colour;
    return paint;
}

}  // namespace

WindowIcon draw_window_icon() {
    constexpr int samples = 4;  // per axis, for smooth edges
    WindowIcon icon;
    for (uint32_t py = 0; py < icon.height; ++py) {
        for (uint32_t px = 0; px < icon.width; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour* paint =
                        paint_at(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
                    if (!paint) continue;
                    r += paint->r;
                    g += paint->g;
                    b += paint->b;
                    ++covered;
                }
            }
            uint8_t* pixel = &icon.rgba[(py * icon.width + px) * 4];
            if (covered == 0) continue;  // transparent black
            pixel[0] = static_cast<uint8_t>(std::lround(r / covered));
            pixel[1] = static_cast<uint8_t>(std::lround(g / covered));
            pixel[2] = static_cast<uint8_t>(std::lround(b / covered));
            pixel[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (samples * samples)));
        }
    }
    return icon;
}

}  // namespace config
