// Recipient lists come back from stored jobs and plans, portal answers from a web service: reading any
// bytes as either gives recipients, users or a status, never a crash; a status of "0" has no description.
#include "framework/QzNotify.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qz::AnsiString text(reinterpret_cast<const char*>(data), size);
    std::vector<qz::TRecipient> recipients;
    if (qz::ReadRecipients(text, recipients)) {
        bool gap = false;
        for (const qz::TRecipient& r : recipients) {
            // The recipients come first, the empty rows after them.
            if (r.Found && gap) std::abort();
            gap = gap || !r.Found;
        }
    } else if (!recipients.empty()) {
        std::abort();
    }
    qz::AnsiString description;
    if (qz::PortalAnswerOk(text, description) && !description.empty()) std::abort();
    qz::ReadPortalUsers(text);
    return 0;
}
