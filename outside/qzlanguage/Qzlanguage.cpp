// Qzlanguage: converts GB (code page 936) text to BIG5 (code page 950) and back, turning simplified
// characters into their traditional forms and the reverse. Each entry returns a zero-terminated text
// in a buffer of the calling thread, valid until that thread's next call of either entry.
#include "platform/core/CodePages.h"

#include <memory>
#include <opencc/opencc.h>
#include <string>
#include <string_view>

using namespace qz;

namespace {

// One converter per configuration and thread; opened on first use.
class Converter {
public:
    explicit Converter(const char* config) : handle_(opencc_open(config)) {}
    ~Converter() {
        if (ok()) opencc_close(handle_);
    }
    bool ok() const { return handle_ != reinterpret_cast<opencc_t>(-1); }
    std::string Convert(const std::string& utf8) const {
        if (!ok() || utf8.empty()) return utf8;
        char* out = opencc_convert_utf8(handle_, utf8.data(), utf8.size());
        if (!out) return utf8;
        std::string r(out);
        opencc_convert_utf8_free(out);
        return r;
    }

private:
    opencc_t handle_;
};

// Where a piece of about kPiece bytes from at ends: after a line break, else after another byte below
// 0x40 (never the second byte of a GB or BIG5 character, so never inside one), else at the next such
// byte. Phrases do not cross line breaks, so converting piece by piece converts as the whole would,
// with memory for one piece at a time.
constexpr size_t kPiece = 64 * 1024;

size_t PieceEnd(const std::string_view text, size_t at) {
    if (text.size() - at <= kPiece) return text.size();
    const std::string_view piece = text.substr(at, kPiece);
    size_t cut = piece.rfind('\n');
    if (cut == std::string_view::npos)
        for (size_t i = piece.size(); i-- > 0;)
            if (static_cast<unsigned char>(piece[i]) < 0x40) {
                cut = i;
                break;
            }
    if (cut != std::string_view::npos) return at + cut + 1;
    for (size_t i = at + kPiece; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x40) return i + 1;
    return text.size();
}

const char* Convert(const char* text, int from, int to, const char* config) {
    thread_local std::string buffer;
    thread_local std::unique_ptr<Converter> s2tw, tw2s;
    std::unique_ptr<Converter>& converter = to == CP_BIG5 ? s2tw : tw2s;
    if (!converter) converter = std::make_unique<Converter>(config);
    const std::string_view all(text ? text : "");
    buffer.clear();
    if (buffer.capacity() > 2 * all.size() + kPiece) std::string().swap(buffer); // a large text is gone
    buffer.reserve(all.size() + all.size() / 8);
    for (size_t at = 0, end; at < all.size(); at = end) {
        end = PieceEnd(all, at);
        const std::string utf8 = ConvertCodePage(std::string(all.substr(at, end - at)), from, CP_UTF8);
        buffer += ConvertCodePage(converter->Convert(utf8), CP_UTF8, to);
    }
    return buffer.c_str();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* GBtoBIG5(const char* text) {
    return Convert(text, CP_GB, CP_BIG5, "s2tw.json");
}

extern "C" __attribute__((visibility("default"))) const char* BIG5toGB(const char* text) {
    return Convert(text, CP_BIG5, CP_GB, "tw2s.json");
}
