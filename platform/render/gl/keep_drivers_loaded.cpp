// Under the leak checker, Mesa's driver modules must stay mapped: SDL unloads GL when its video
// system stops, Mesa then unloads its driver, and every allocation the driver still holds shows as
// a leak from an unknown module. Loading them once more, never to be unloaded, keeps their memory
// reachable and their frames named. D-Bus (opened by SDL) keeps a buffer for the process's life.

#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace {

struct KeepGlDriversLoaded {
    KeepGlDriversLoaded() {
        for (const char* library :
             {"libGL.so.1", "libEGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0"}) {
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
        // The software driver lives in the dri/ folder beside the GL library.
        void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
        void* symbol = gl ? dlsym(gl, "glXGetProcAddress") : nullptr;
        Dl_info info{};
        if (symbol && dladdr(symbol, &info) && info.dli_fname) {
            const auto folder = std::filesystem::path(info.dli_fname).parent_path() / "dri";
            for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"}) {
                dlopen((folder / driver).c_str(), RTLD_NOW | RTLD_NODELETE);
            }
        }
    }
} keepGlDriversLoaded;

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
