#pragma once
// The daemon's users: passwords kept in the store as libsodium password hashes, checked when a client
// signs in.
#include "platform/core/Types.h"

namespace qz {

class TinsleyStore;

// The stored form of a password (crypto_pwhash_str with the interactive limits); raises EOleError when
// it cannot be made.
AnsiString HashPassword(const AnsiString& password);

// The text a refused client is told: the same for an unknown user, a user without a password and a
// wrong password.
inline constexpr const char* kSignInRefused = "The user name or password is not correct";

// "" when the password is the user's, else kSignInRefused. A password accepted once for a stored hash
// is recognised again without the slow check; the slow checks run one at a time.
AnsiString CheckPassword(TinsleyStore& store, const AnsiString& user, const AnsiString& password);

} // namespace qz
