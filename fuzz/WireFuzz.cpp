// Requests of the application-server protocol come from any client. Selector byte 0: the bytes are one
// encoded Variant, which decodes or raises EWireError, and encodes to bytes that decode to the same
// encoding. Otherwise: the bytes are a session's requests (each after a 16-bit length) handled by the
// server, the first made a greeting, with the module's server object over a store in memory; every
// request is answered or ends the session with an exception of ours.
#include "outside/appserver/TinsleyServer.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/AppServer.h"
#include "platform/data/Protocol.h"
#include "platform/data/Wire.h"
#include "platform/variant/Dispatch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qz;

namespace {

void DecodeOne(const std::string& bytes) {
    Variant v;
    try {
        WireReader r(bytes);
        v = r.Var();
    } catch (const EWireError&) {
        return;
    } catch (const EVariantError&) {
        return; // a value that does not fit its array's element type
    } catch (const EConvertError&) {
        return;
    }
    WireWriter once;
    once.Var(v);
    WireReader again(once.Data());
    WireWriter twice;
    twice.Var(again.Var());
    if (twice.Data() != once.Data()) std::abort();
}

std::string Hello() {
    WireWriter w;
    w.U8(wire::Hello);
    w.Bytes(wire::kMagic);
    w.U16(wire::kVersion);
    w.Bytes("U1"); // the session's user; no authenticator checks the password
    w.Bytes("");
    return w.Data();
}

void Serve(const std::string& bytes) {
    static const TServerObjectFactory factory = [](const AnsiString& progId) -> Variant {
        if (!SameText(progId, TinsleyProgId)) throw EOleError("Invalid class string");
        return Variant(CreateTinsleyServer(":memory:"));
    };
    TAppServerSession session(factory, 4);
    try {
        session.Handle(Hello());
        for (size_t at = 0; at + 2 <= bytes.size();) {
            size_t n = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
            at += 2;
            std::string request = bytes.substr(at, n);
            at += request.size();
            session.Handle(request);
        }
    } catch (const EWireError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 0)
        DecodeOne(bytes);
    else
        Serve(bytes);
    return 0;
}
