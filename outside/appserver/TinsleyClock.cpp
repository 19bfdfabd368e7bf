/*
 * Gives the server's current time: the real clock, or, when QZ_SERVER_CLOCK names a file, that
 * file's text parsed as a time and reread on every call.
 */
#include "outside/appserver/TinsleyClock.h"

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qz {

std::optional<TDateTime> ParseServerTime(const AnsiString& text) {
    int y, mo, d, h, mi, sec = 0, used = 0;
    AnsiString t = Trim(text);
    // %n does not count toward n, so five matches mean minutes only (seconds stay 0) and six add
    // seconds; the second %n overwrites used, which must equal the trimmed length, so trailing
    // text fails.
    int n = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d%n:%2d%n", &y, &mo, &d, &h, &mi, &used, &sec, &used);
    if (n < 5 || used != static_cast<int>(t.size())) return std::nullopt;
    TDateTime date, time;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, sec, 0, time)) return std::nullopt;
    return date + time;
}

std::optional<TDateTime> ServerNow() {
    const char* file = std::getenv("QZ_SERVER_CLOCK");
    if (!file || !*file) return Now();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return ParseServerTime(text.str());
}

} // namespace qz
