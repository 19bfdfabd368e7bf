/*
 * Loads WsBridge.dll, calls its WsBridgeFx with a service URL, an operation, a request and the
 * name of an answer file, and checks both what a LocalWebService received and what the file then
 * holds. The fixture makes one answer file per test and removes it afterwards. A test that expects
 * a failure first writes old into that file, so the file being gone is what marks the failure. The
 * cases cover the request's encoding and SOAPAction header, answers compared with GB(...) of their
 * text, failed calls, operations with control characters or quotes, and an address that is not
 * HTTP.
 */
#include "platform/core/CodePages.h"
#include "platform/os/Library.h"
#include "platform/os/System.h"
#include "tests/outside/wsbridge/LocalWebService.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace qz;

namespace {

using TWsBridgeFx = void (*)(const char*, const char*, const char*, const char*);

class WsBridge : public ::testing::Test {
protected:
    WsBridge() {
        library_ = LoadLibrary(QZ_LIB_DIR "/WsBridge.dll");
        if (library_) call_ = reinterpret_cast<TWsBridgeFx>(GetProcAddress(library_, "WsBridgeFx"));
        // If loading fails, call_ stays null and Call then fails with the loader's message.
        answer_ = CreateTempFile("wsb");
    }
    ~WsBridge() override {
        // remove returns false without throwing when the file is already gone, as it is after
        // every failing call.
        std::filesystem::remove(answer_);
        if (library_) FreeLibrary(library_);
    }
    void Call(const std::string& url, const std::string& operation, const std::string& request) {
        // The ASSERT returns only from Call, not from the test; the test's later checks then fail
        // on their own.
        ASSERT_NE(call_, nullptr) << LastLibraryError();
        call_(url.c_str(), operation.c_str(), request.c_str(), answer_.c_str());
    }
    std::string Answer() const {
        // A missing file reads as empty, so the failure tests check exists rather than this.
        std::ifstream in(answer_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    HMODULE library_ = nullptr;
    TWsBridgeFx call_ = nullptr;
    std::string answer_;
};

TEST_F(WsBridge, PostsTheRequestAsUtf8WithTheOperationAndWritesTheAnswerInTheProcessCodePage) {
    LocalWebService service(200, "text/xml; charset=utf-8", "<Result name=\"张三\"/>\n<End/>");
    Call(service.Url(), "PORTAL.getAllUser", GB("<Request user=\"李四\"/>"));

    EXPECT_EQ(Answer(), GB("<Result name=\"张三\"/>\n<End/>"));
    const auto& requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("POST /ws ", 0), 0u);
    EXPECT_NE(requests[0].head.find("SOAPAction: \"PORTAL.getAllUser\""), std::string::npos);
    EXPECT_NE(requests[0].head.find("text/xml; charset=UTF-8"), std::string::npos);
    EXPECT_EQ(requests[0].body, "<Request user=\"李四\"/>");
}

TEST_F(WsBridge, KeepsAGbAnswerAsItCame) {
    LocalWebService service(200, "text/xml; charset=GB2312", GB("<R n=\"王五\"/>"));
    Call(service.Url(), "Op", "<r/>");
    EXPECT_EQ(Answer(), GB("<R n=\"王五\"/>"));
}

// A failed call leaves no answer file, so the caller cannot read it as an empty answer.
TEST_F(WsBridge, AFailedCallRemovesTheAnswerFile) {
    struct Case {
        const char* what;
        int status; // 0: nobody listens
    };
    // Each service lives only in its branch and stops before the next round; status 0 uses an
    // address nobody listens on.
    for (const Case& c : {Case{"server error", 500}, Case{"not found", 404}, Case{"no service", 0}}) {
        SCOPED_TRACE(c.what);
        std::ofstream(answer_) << "old";
        if (c.status) {
            LocalWebService service(c.status, "text/xml", "<Fault/>");
            Call(service.Url(), "Op", "<r/>");
        } else {
            Call(LocalWebService::UnusedUrl(), "Op", "<r/>");
        }
        EXPECT_FALSE(std::filesystem::exists(answer_));
    }
}

TEST_F(WsBridge, RefusesAnOperationThatWouldBreakItsHeaderLine) {
    LocalWebService service(200, "text/xml", "<R/>");
    // Each operation holds a CR, an LF, a tab or a quote; none of them may reach the service, as
    // the count of one request below shows.
    for (const char* operation : {"Op\r\nX-Injected: 1", "Op\nHost: elsewhere", "Op\r", "O\tp", "Op\"; x=\"1"}) {
        SCOPED_TRACE(operation);
        std::ofstream(answer_) << "old";
        Call(service.Url(), operation, "<r/>");
        EXPECT_FALSE(std::filesystem::exists(answer_));
    }
    // Only the sound operation reaches the service.
    Call(service.Url(), "PORTAL.getAllUser", "<r/>");
    EXPECT_EQ(Answer(), "<R/>");
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_NE(service.Requests()[0].head.find("SOAPAction: \"PORTAL.getAllUser\""), std::string::npos);
}

TEST_F(WsBridge, OnlySpeaksHttp) {
    std::ofstream(answer_) << "old";
    Call("file:///etc/hostname", "Op", "<r/>");
    EXPECT_FALSE(std::filesystem::exists(answer_));
}

} // namespace
