#include "outside/appserver/TinsleyUsers.h"

#include "outside/appserver/TinsleyStore.h"
#include "platform/core/Exceptions.h"

#include <array>
#include <map>
#include <mutex>
#include <sodium.h>

namespace qz {

namespace {

void InitSodium() {
    static const int rc = sodium_init();
    if (rc < 0) throw EOleError("The password library cannot be initialised");
}

using Tag = std::array<unsigned char, crypto_generichash_BYTES>;

// Passwords accepted before, by store and user: the hash they matched and a keyed digest of the
// password (the key is this process's, random), so that no password is kept.
class TAccepted {
public:
    TAccepted() { randombytes_buf(key_.data(), key_.size()); }

    Tag Digest(const AnsiString& password) const {
        Tag tag;
        crypto_generichash(tag.data(), tag.size(), reinterpret_cast<const unsigned char*>(password.data()),
                           password.size(), key_.data(), key_.size());
        return tag;
    }

    bool Knows(const AnsiString& who, const AnsiString& hash, const Tag& tag) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(who);
        return it != entries_.end() && it->second.first == hash &&
               sodium_memcmp(it->second.second.data(), tag.data(), tag.size()) == 0;
    }

    void Remember(const AnsiString& who, const AnsiString& hash, const Tag& tag) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= 4096) entries_.clear();
        entries_[who] = {hash, tag};
    }

private:
    std::array<unsigned char, crypto_generichash_KEYBYTES> key_;
    std::mutex mutex_;
    std::map<AnsiString, std::pair<AnsiString, Tag>> entries_;
};

} // namespace

AnsiString HashPassword(const AnsiString& password) {
    InitSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EOleError("The password cannot be hashed: out of memory");
    return hash;
}

AnsiString CheckPassword(TinsleyStore& store, const AnsiString& user, const AnsiString& password) {
    InitSodium();
    static TAccepted accepted;
    static std::mutex slow; // a check takes tens of megabytes: one at a time
    std::optional<AnsiString> hash = user.empty() ? std::nullopt : store.PasswordHash(user);
    if (!hash) {
        // As slow as a wrong password: the time taken tells no one which users exist.
        static const AnsiString none = HashPassword("");
        std::lock_guard lock(slow);
        if (crypto_pwhash_str_verify(none.c_str(), password.data(), password.size()) == 0) {}
        return kSignInRefused;
    }
    const AnsiString who = store.FileName() + '\0' + user;
    const Tag tag = accepted.Digest(password);
    if (accepted.Knows(who, *hash, tag)) return "";
    std::lock_guard lock(slow);
    if (crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) != 0) return kSignInRefused;
    accepted.Remember(who, *hash, tag);
    return "";
}

} // namespace qz
