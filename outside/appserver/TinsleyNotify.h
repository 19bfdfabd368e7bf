#pragma once
// The people told of a run: the recipients of the request (environment element 12, an XML list whose
// elements R1, R2, ... name each one's id, name, mobile number, mail address and in Msg, "Y" or "N"
// for a server message, an SMS and a mail). Messages and SMS go to the store (the messages table and
// the outbox), mail to the SMTP server of the server settings.
#include "outside/appserver/TinsleySettings.h"
#include "outside/appserver/TinsleyStore.h"

#include <vector>

namespace qz {

struct TRecipient { // texts in UTF-8
    AnsiString Id, Name, Mobile, Mail, Type, Flags;
    bool Wants(int channel) const { return channel < static_cast<int>(Flags.size()) && Flags[channel] == 'Y'; }
};

// The recipients of a list in the code page of its job; an empty text or "N" has none. Raises
// Exception when the text is no such list.
std::vector<TRecipient> ReadRecipients(const AnsiString& xml, int codePage);

// A mail of plain UTF-8 text to one address through the SMTP server; "" when sent, else the reason.
AnsiString SendMail(const TMailSettings& mail, const AnsiString& to, const AnsiString& subject,
                    const AnsiString& body);

// Tells the recipients of a job of its run. What could not be sent or was skipped is answered, one
// note a line (UTF-8), for the run's record and the server's log.
std::vector<AnsiString> NotifyRun(TinsleyStore& store, const JobRecord& job, const RunRecord& run,
                                  const TMailSettings& mail, TDateTime now);

} // namespace qz
