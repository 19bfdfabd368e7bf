/*
 * Converts between civil dates and times and a day number whose integer part counts days and whose
 * fraction is the time of day. It also formats and parses those values and supplies a clock that
 * can be replaced. Encoding goes through DaysFromCivil plus kUnixEpoch and decoding through
 * CivilFromDays, and IsValidDate and InCalendar keep both within years 1..9999. FormatDateTime
 * decodes a value once into Parts and hands it to FormatInto, which walks the pattern token by
 * token and recurses for composite tokens. The process-wide format strings and separators are read
 * on every call, so changing them changes later formatting and parsing.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace qz {

AnsiString ShortDateFormat = "yyyy/mm/dd";
AnsiString LongTimeFormat = "hh:nn:ss";
char DateSeparator = '/';
char TimeSeparator = ':';
// FormatInto indexes this table by month - 1. It indexes the day-name tables below by DayOfWeek -
// 1, so index 0 is Sunday.
const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char* const ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

namespace {

constexpr long long kUnixEpoch = 25569; // 1970-01-01 as a day number

// Days since 1970-01-01 of a civil date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March so that February's leap day falls at the end of the year, which
    // makes January and February belong to the year before. era is the 400-year cycle of 146097
    // days, with floor division written out for negative years.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // doy is the day within the March-based year. For m = 3, d = 1 it is (153*0+2)/5 + 0 = 0; for
    // m = 1, mapped to 10, it is (1530+2)/5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // yoe is the year within the era after removing the leap days counted so far. mp is the
    // March-based month, which the last lines turn back into a January-based month and year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr double kFirstDay = -693593, kLastDay = 2958465;

// The date part lies in 0001-01-01 .. 9999-12-31 (false for a value that is not a number).
bool InCalendar(TDateTime date) {
    // std::trunc rounds toward zero, so the fraction of a negative value never moves its date. NaN
    // fails both comparisons.
    const double day = std::trunc(date);
    return day >= kFirstDay && day <= kLastDay;
}

[[noreturn]] void OutsideCalendar(TDateTime date) {
    throw EConvertError("Invalid date: " + FloatToStr(date) + " is outside 0001-01-01 .. 9999-12-31");
}

// g_clock is only read or written under g_clockMutex; an empty function means the system clock.
std::mutex g_clockMutex;
std::function<TDateTime()> g_clock;

TDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The milliseconds come from the same reading as t, so they belong to the second that
    // localtime_r decoded.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// Holds the fields of one value, decoded once so that every token of a pattern reads the same
// numbers. dow follows DayOfWeek, where 1 is Sunday.
struct Parts {
    Word year, month, day, hour, min, sec, msec;
    int dow;
};

Parts Split(TDateTime v) {
    Parts p{};
    DecodeDate(v, p.year, p.month, p.day);
    DecodeTime(v, p.hour, p.min, p.sec, p.msec);
    p.dow = DayOfWeek(v);
    return p;
}

// Pads with leading zeros up to digits but never cuts: Num(5, 2) is "05" and Num(2024, 2) is
// "2024".
AnsiString Num(int v, int digits) {
    AnsiString s = IntToStr(v);
    while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
    return s;
}

char Up(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// depth counts nested expansions (ddddd, t, c) and stops them at 2. This way a ShortDateFormat or
// LongTimeFormat that contains such a token writes nothing for it instead of recursing without
// end.
void FormatInto(AnsiString& out, const AnsiString& fmt, TDateTime v, const Parts& p, int depth) {
    const size_t n = fmt.size();
    // lastToken is the last letter handled, so an m after an h means minutes. A colon between them
    // does not reset it: in "hh:mm dd/mm" the first mm is minutes and the second, after dd, is the
    // month.
    char lastToken = 0;
    size_t i = 0;
    // Consumes the run of one letter in either case and returns its length, leaving i after it:
    // for "YYyy" it returns 4.
    auto count = [&](char token) {
        size_t k = i;
        while (k < n && Up(fmt[k]) == token) ++k;
        size_t c = k - i;
        i = k;
        return static_cast<int>(c);
    };
    while (i < n) {
        char raw = fmt[i];
        char t = Up(raw);
        switch (t) {
        case 'Y': {
            int c = count('Y');
            // One or two y give the last two digits; three or more give the whole year padded to
            // four. For 2024, "yy" gives "24".
            out += c <= 2 ? Num(p.year % 100, 2) : Num(p.year, 4);
            break;
        }
        case 'M': {
            int c = count('M');
            // Only one or two m right after an h are minutes; mmm and mmmm still give month names.
            if (lastToken == 'H' && c <= 2) {
                out += Num(p.min, c == 2 ? 2 : 1);
            } else if (c == 1 || c == 2) {
                out += Num(p.month, c);
            } else if (c == 3) {
                out += ShortMonthNames[p.month - 1];
            } else {
                out += LongMonthNames[p.month - 1];
            }
            break;
        }
        case 'D': {
            int c = count('D');
            // d and dd give the day in 1 or 2 digits. Five or more d expand ShortDateFormat.
            if (c <= 2)
                out += Num(p.day, c);
            else if (c == 3)
                out += ShortDayNames[p.dow - 1];
            else if (c == 4)
                out += LongDayNames[p.dow - 1];
            else if (depth < 2)
                FormatInto(out, ShortDateFormat, v, p, depth + 1);
            break;
        }
        case 'H': {
            int c = count('H');
            out += Num(p.hour, c >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            int c = count('N');
            out += Num(p.min, c >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            int c = count('S');
            out += Num(p.sec, c >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            int c = count('Z');
            // z gives unpadded milliseconds; zz or more pads to three digits, so 7 ms becomes
            // "007".
            out += Num(p.msec, c >= 2 ? 3 : 1);
            break;
        }
        case 'T': {
            int c = count('T');
            // t alone expands to hours and minutes; tt or more expands LongTimeFormat.
            if (depth < 2) FormatInto(out, c == 1 ? "hh:nn" : LongTimeFormat, v, p, depth + 1);
            break;
        }
        case 'C': {
            // c consumes one character only, so "cc" writes the date twice. The time is left out
            // only when every time field is zero.
            ++i;
            if (depth < 2) {
                FormatInto(out, ShortDateFormat, v, p, depth + 1);
                if (p.hour || p.min || p.sec || p.msec) {
                    out += ' ';
                    FormatInto(out, LongTimeFormat, v, p, depth + 1);
                }
            }
            break;
        }
        case 'A': {
            auto rest = [&](const char* word) {
                size_t len = std::char_traits<char>::length(word);
                return i + len <= n && SameText(fmt.substr(i, len), word);
            };
            // am/pm and a/p copy letters from the pattern itself, keeping its case. At 14:00,
            // "am/pm" gives "pm", taken 3 characters further on. ampm always writes upper case.
            if (rest("AM/PM")) {
                AnsiString s = fmt.substr(i + (p.hour >= 12 ? 3 : 0), 2);
                out += s;
                i += 5;
            } else if (rest("A/P")) {
                out += fmt[i + (p.hour >= 12 ? 2 : 0)];
                i += 3;
            } else if (rest("AMPM")) {
                out += p.hour >= 12 ? "PM" : "AM";
                i += 4;
            } else {
                out += raw;
                ++i;
            }
            break;
        }
        case '/':
            out += DateSeparator;
            ++i;
            break;
        case ':':
            out += TimeSeparator;
            ++i;
            break;
        case '"':
        case '\'': {
            // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
            // pattern.
            size_t end = fmt.find(raw, i + 1);
            if (end == AnsiString::npos) end = n;
            out += fmt.substr(i + 1, end - i - 1);
            i = end < n ? end + 1 : n;
            break;
        }
        default:
            out += raw;
            ++i;
            break;
        }
        // Any letter updates lastToken, including a literal one copied by the default case.
        if (t >= 'A' && t <= 'Z') lastToken = t;
    }
}

} // namespace

// 2000 and 2024 are leap years; 1900 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A bad month gives 0 days, so IsValidDate rejects it through its day check.
    if (month < 1 || month > 12) return 0;
    return (month == 2 && IsLeapYear(year)) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInAMonth(year, month);
}

// The day number has no time part. 1970-01-01 gives 0 + 25569 = 25569.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (!IsValidDate(year, month, day)) return false;
    date = static_cast<TDateTime>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpoch);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

bool TryDecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    // Outputs are zeroed first, so a failed call leaves zeros rather than stale values.
    year = month = day = 0;
    if (!InCalendar(date)) return false;
    int y, m, d;
    CivilFromDays(static_cast<long long>(std::trunc(date)) - kUnixEpoch, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
    return true;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    if (!TryDecodeDate(date, year, month, day)) OutsideCalendar(date);
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
    // The time of day is the absolute fraction, so -1.25 reads as 06:00. NaN and infinities read
    // as 00:00:00.000.
    double frac = std::isfinite(time) ? std::fabs(time - std::trunc(time)) : 0;
    long long ms = std::llround(frac * 86400000.0);
    // Rounding to the nearest millisecond can reach a whole day (0.99999999999 gives 86400000).
    // Clamping holds the result at 23:59:59.999 instead of an hour of 24. For comparison, 0.75 is
    // 64800000 ms, which is 18:00:00.000.
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<Word>(ms / 3600000);
    min = static_cast<Word>(ms / 60000 % 60);
    sec = static_cast<Word>(ms / 1000 % 60);
    msec = static_cast<Word>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    if (!InCalendar(date)) return 0;
    long long d = static_cast<long long>(std::trunc(date));
    // C++ % keeps the sign of the left operand, hence the correction. For 1970-01-01, day 25569,
    // 25568 % 7 = 4, giving 5, Thursday.
    long long r = (d - 1) % 7; // day 1 (1899-12-31) was a Sunday
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

TDateTime IncDay(TDateTime date, int days) {
    return date + days;
}

TDateTime IncMonth(TDateTime date, int months) {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    // Months are counted from year 0 so the carry into years is a plain division. For 2024-01-31
    // plus 1, total is 24289, giving year 2024 and month 2, and the day is clamped to 29. A result
    // before year 1 or after 9999 makes EncodeDate raise.
    long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
    int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
    int nd = std::min<int>(d, DaysInAMonth(ny, nm));
    double frac = date - std::trunc(date);
    return EncodeDate(ny, nm, nd) + frac;
}

TDateTime Now() {
    // The function is copied under the lock and called outside it. A slow clock, or one that calls
    // SetClock, therefore neither blocks other callers nor deadlocks.
    std::function<TDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : SystemNow();
}

TDateTime Date() {
    return std::trunc(Now());
}
TDateTime Time() {
    TDateTime n = Now();
    return n - std::trunc(n);
}

void SetClock(std::function<TDateTime()> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
    if (!InCalendar(value)) OutsideCalendar(value);
    AnsiString out;
    FormatInto(out, format.empty() ? AnsiString("c") : format, value, Split(value), 0);
    return out;
}

AnsiString DateToStr(TDateTime date) {
    return FormatDateTime(ShortDateFormat, date);
}
AnsiString TimeToStr(TDateTime time) {
    return FormatDateTime(LongTimeFormat, time);
}
AnsiString DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

bool TryStrToDate(const AnsiString& s, TDateTime& date) {
    // Order of year, month and day as ShortDateFormat has them.
    AnsiString order;
    // order keeps the first Y, M and D of ShortDateFormat: "yyyy/mm/dd" gives "YMD" and
    // "dd/mm/yyyy" gives "DMY".
    for (char c : UpperCase(ShortDateFormat))
        if ((c == 'Y' || c == 'M' || c == 'D') && order.find(c) == AnsiString::npos) order += c;
    if (order.size() != 3) order = "YMD";
    int values[3] = {0, 0, 0};
    int count = 0;
    AnsiString t = Trim(s);
    size_t i = 0;
    // Reads up to three runs of 1 to 4 digits joined by single DateSeparator characters. An empty
    // run, a fifth digit, a trailing separator or any other character rejects the string; the
    // four-digit limit also keeps stoi from overflowing.
    while (i < t.size() && count < 3) {
        size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == start || i - start > 4) return false;
        values[count++] = std::stoi(t.substr(start, i - start));
        if (i < t.size()) {
            if (t[i] != DateSeparator) return false;
            ++i;
            if (i >= t.size()) return false;
        }
    }
    // A fourth part stays unread and fails this check, and a lone number is rejected.
    if (i != t.size() || count < 2) return false;
    Word cy, cm, cd;
    // A missing year comes from Date(), so parsing follows the clock that SetClock installs.
    DecodeDate(Date(), cy, cm, cd);
    int y = cy, m = 0, d = 0;
    // Two numbers are month and day in the format's order, in the current year.
    if (count == 2) {
        AnsiString md = order;
        md.erase(md.find('Y'), 1);
        m = md[0] == 'M' ? values[0] : values[1];
        d = md[0] == 'M' ? values[1] : values[0];
    } else {
        for (int k = 0; k < 3; ++k) {
            if (order[static_cast<size_t>(k)] == 'Y')
                y = values[k];
            else if (order[static_cast<size_t>(k)] == 'M')
                m = values[k];
            else
                d = values[k];
        }
        // A year below 100 takes the current century: "24/3/5" read in 2025 gives 2024-03-05, and
        // "0024" is read the same way.
        if (y < 100) y += (cy / 100) * 100;
    }
    return TryEncodeDate(y, m, d, date);
}

TDateTime StrToDate(const AnsiString& s) {
    TDateTime d;
    if (!TryStrToDate(s, d)) throw EConvertError("'" + s + "' is not a valid date");
    return d;
}

} // namespace qz
