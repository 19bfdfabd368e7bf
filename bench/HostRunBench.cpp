// The whole headless run of the host with the module (load, create the window, show it, close it with
// Cancel, free it) as a user starts it, beside starting a program that does nothing: the anchor.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// A client installation in a temporary folder, on the in-process application server.
class Installation {
public:
    Installation() {
        dir_ = std::filesystem::temp_directory_path() / ("qzbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "client");
        std::ofstream(dir_ / "client/CorvaneC.ini") << "[Server Information]\nComputerName=127.0.0.1\n";
        std::ofstream(dir_ / "registry.ini")
            << "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\nClientPath=" << (dir_ / "client").string()
            << "\nProfileType=0\n[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=TinsleyS.so\n";
        setenv("QZ_REGISTRY", (dir_ / "registry.ini").c_str(), 1);
        setenv("QZ_TINSLEY_DB", (dir_ / "tinsley.db").c_str(), 1);
        setenv("QZ_DISPLAY", "headless", 1);
    }
    ~Installation() { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};

// Runs the program with its arguments, standard output and error to /dev/null; false unless it exits 0.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HostRunHeadless(benchmark::State& state) {
    Installation installation;
    for (auto _ : state)
        if (!Run({QZ_BIN_DIR "/qzhost", "--headless"})) state.SkipWithError("qzhost failed");
}

void BM_HostRun_ProgramStart(benchmark::State& state) {
    for (auto _ : state)
        if (!Run({"/bin/true"})) state.SkipWithError("/bin/true failed");
}

BENCHMARK(BM_HostRunHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostRun_ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
