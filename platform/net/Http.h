#pragma once
// HTTP over libcurl, as the module's XML HTTP object uses it: a synchronous GET.
#include "platform/core/Types.h"

namespace qz {

struct THttpResponse {
    long Status = 0;
    AnsiString Body;
};

// GETs the address and waits for the answer (any status counts as an answer). Raises EOleError with
// the reason when no answer comes within timeoutSeconds or the address cannot be reached.
THttpResponse HttpGet(const AnsiString& address, int timeoutSeconds = 30);

} // namespace qz
