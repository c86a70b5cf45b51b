// How the page process paints. Without a GPU, WebKit's GL runs on Mesa's
// software rasteriser, where painting with Skia on "the GPU" compiles each of
// its shaders on the CPU and keeps their code: slower to the first frame and
// tens of MB more memory than Skia's CPU painting, which is then chosen.
#include <glib.h>

#include <filesystem>
#include <system_error>

#include "platform/painting.hpp"

namespace platform {
namespace {

bool has_gpu_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

// Read as Mesa reads it: only these values switch software rendering on.
bool software_gl_forced() {
    const char* value = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (!value) return false;
    for (const char* on : {"1", "true", "y", "yes"})
        if (g_ascii_strcasecmp(value, on) == 0) return true;
    return false;
}

}  // namespace

void choose_page_painting() {
    if (software_gl_forced() || !has_gpu_render_node())
        // The page process inherits this; a value the user set is kept.
        g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace platform
