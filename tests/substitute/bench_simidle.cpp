// Idle cost of the substitute middleware: CPU time the library's own thread spends while
// nothing changes in a phones folder of many phones. Not a test: run it by hand,
// "bench_simidle LIBRARY [PHONES] [SECONDS]".

#include "middleware/api/middlewareapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [PHONES] [SECONDS]\n", argv[0]);
        return 2;
    }
    const int phones = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("simidlebench-" + std::to_string(getpid()));
    for (int i = 0; i < phones; ++i) {
        const auto phone = folder / ("phone" + std::to_string(i));
        std::filesystem::create_directories(phone / "fs" / "C");
        std::ofstream(phone / "phone.conf")
            << "serial = " << 100000 + i << "\nfriendlyName = Phone " << i
            << "\nmanufacturer = Trovane\nmodel = T-900\nconnection = usb, " << i + 1 << "\n";
    }
    setenv("DIAGNOVA_SIM_PHONES", folder.c_str(), 1);

    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Initialize = MwResult(MW_CALL*)(std::int32_t, void*);
    using Terminate = MwResult(MW_CALL*)(void*);
    auto initialize = reinterpret_cast<Initialize>(dlsym(library, "DMAPI_Initialize"));
    auto terminate = reinterpret_cast<Terminate>(dlsym(library, "DMAPI_Terminate"));
    if (!initialize || !terminate || initialize(30, nullptr) != 0) {
        std::fprintf(stderr, "the library does not initialise\n");
        return 1;
    }
    // The first reading happens in Initialize, and one more may follow as the watch is set up;
    // what follows is idle.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double spent = cpuSeconds() - before;
    terminate(nullptr);
    dlclose(library);
    std::filesystem::remove_all(folder);
    std::printf("%d phones, %d s idle: %.3f s CPU (%.1f %% of one core)\n", phones, seconds, spent,
                100.0 * spent / seconds);
    return 0;
}
