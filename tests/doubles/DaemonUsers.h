#pragma once
// The users who sign in to the daemons of the tests, and how a test gives a daemon's store a user.
#include <cstdio>
#include <string>

namespace qz::test {

// The host's user by default (qzhost --params), known to every daemon a test starts with a database.
inline constexpr char kDaemonUser[] = "ADMIN";
inline constexpr char kDaemonPassword[] = "admin-secret";
// kDaemonPassword in the stored form of the client settings (ScramblePassword).
inline constexpr char kDaemonPasswordStored[] = "3b7eb8fc6bbc468929d968cc";
// The line of [Server Information] of CorvaneC.ini with that password.
inline const std::string kDaemonPasswordLine = std::string("Password=") + kDaemonPasswordStored + "\n";

// Sets the password of user in the store database with qzjobs passwd; false when that fails.
inline bool AddDaemonUser(const std::string& qzjobs, const std::string& database, const std::string& user,
                          const std::string& password) {
    std::string command = "'" + qzjobs + "' --db '" + database + "' passwd '" + user + "' >/dev/null";
    FILE* in = popen(command.c_str(), "w");
    if (!in) return false;
    std::fprintf(in, "%s\n", password.c_str());
    return pclose(in) == 0;
}

} // namespace qz::test
