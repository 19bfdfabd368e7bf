// GB -> BIG5 through Qzlanguage.so's GBtoBIG5, beside the same conversion made with the libraries
// directly (iconv opened once, OpenCC's converter opened once): the anchor. Peak memory: what one
// conversion takes beyond the text itself, per byte of input.
#include "platform/core/CodePages.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <iconv.h>
#include <opencc/opencc.h>
#include <stdexcept>
#include <string>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz {
namespace {

using Convert = const char* (*)(const char*);

Convert GBtoBIG5() {
    static Convert convert = [] {
        void* lib = dlopen(QZ_LIB_DIR "/Qzlanguage.so", RTLD_NOW);
        if (!lib) throw std::runtime_error(dlerror());
        return reinterpret_cast<Convert>(dlsym(lib, "GBtoBIG5"));
    }();
    return convert;
}

// GB text of about the size: simplified Chinese with digits and ASCII, as report conditions hold.
std::string GbText(size_t size) {
    const std::string line =
        ConvertCodePage("转单失败报表：订单单号 A0012345 的销货单转换失败，请检查客户资料与仓库设置。\n", CP_UTF8, CP_GB);
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size) text += line;
    return text;
}

// The resident peak of a child process doing the work, less that of a child doing nothing: the
// memory the work takes beyond what the process holds already, in bytes.
double PeakGrowth(const std::function<void()>& work) {
    auto peakKb = [](const std::function<void()>* w) -> long {
        pid_t child = fork();
        if (child == 0) {
            if (w) (*w)();
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        return usage.ru_maxrss;
    };
    long idle = peakKb(nullptr), busy = peakKb(&work);
    return (busy - idle) * 1024.0;
}

std::string Iconv(iconv_t cd, const std::string& in) {
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t left = in.size(), room = out.size();
    char* dst = out.data();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1)) throw std::runtime_error("iconv");
    out.resize(out.size() - room);
    return out;
}

void BM_GBtoBIG5(benchmark::State& state) {
    const std::string text = GbText(static_cast<size_t>(state.range(0)) << 20);
    Convert convert = GBtoBIG5();
    convert(""); // lets go of an earlier answer's buffer
    state.counters["peak_x_input"] = PeakGrowth([&] { convert(text.c_str()); }) / text.size();
    size_t out = 0;
    for (auto _ : state) out = std::string(convert(text.c_str())).size();
    state.counters["out_bytes"] = static_cast<double>(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_GBtoBIG5_Libraries(benchmark::State& state) {
    const std::string text = GbText(static_cast<size_t>(state.range(0)) << 20);
    iconv_t toUtf8 = iconv_open("UTF-8", "CP936"), toBig5 = iconv_open("CP950", "UTF-8");
    opencc_t s2tw = opencc_open("s2tw.json");
    auto convert = [&] {
        std::string utf8 = Iconv(toUtf8, text);
        char* traditional = opencc_convert_utf8(s2tw, utf8.data(), utf8.size());
        size_t size = Iconv(toBig5, traditional).size();
        opencc_convert_utf8_free(traditional);
        return size;
    };
    state.counters["peak_x_input"] = PeakGrowth([&] { convert(); }) / text.size();
    size_t out = 0;
    for (auto _ : state) out = convert();
    opencc_close(s2tw);
    iconv_close(toUtf8);
    iconv_close(toBig5);
    state.counters["out_bytes"] = static_cast<double>(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_GBtoBIG5)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GBtoBIG5_Libraries)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qz
