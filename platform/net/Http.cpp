/*
 * Performs one blocking HTTP or HTTPS GET through libcurl and returns the status with the whole
 * body. Collect appends each received chunk to the body, and HttpGet sets up a fresh easy handle
 * for each request, runs it, and raises EOleError on any transfer failure.
 */
#include "platform/net/Http.h"

#include "platform/core/Exceptions.h"

#include <curl/curl.h>
#include <memory>

namespace qz {

namespace {

// libcurl treats a return value other than size * count as an error and aborts the transfer, so
// the full chunk length is reported after appending.
size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<AnsiString*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

THttpResponse HttpGet(const AnsiString& address, int timeoutSeconds) {
    // The static runs global initialisation once per process and keeps its result, so a failed
    // initialisation makes every later call throw.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) throw EOleError("HTTP: " + AnsiString(curl_easy_strerror(initialised)));
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw EOleError("HTTP: cannot start a request");
    THttpResponse response;
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.Body);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl.get());
    // The text in the error buffer is preferred; the generic text for the code is used when curl
    // left the buffer empty.
    if (rc != CURLE_OK)
        throw EOleError("HTTP GET " + address + ": " + (error[0] ? AnsiString(error) : curl_easy_strerror(rc)));
    // Reached only after a completed transfer, so a 404 or 500 answer is returned with its status
    // rather than raised.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}

} // namespace qz
