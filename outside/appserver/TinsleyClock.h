#pragma once
// The server's current time. QZ_SERVER_CLOCK names a file whose text is the time ("YYYY-MM-DD hh:mm"
// or "YYYY-MM-DD hh:mm:ss"), read at each call, so that tests can move the server's time; without it the
// real time.
#include "platform/core/Types.h"

#include <optional>

namespace qz {

// Nothing when the clock file cannot be read as a time.
std::optional<TDateTime> ServerNow();
// "YYYY-MM-DD hh:mm[:ss]"; nothing when it is none.
std::optional<TDateTime> ParseServerTime(const AnsiString& text);

} // namespace qz
