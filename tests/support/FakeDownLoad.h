#pragma once
// What the stand-in update library of the tests answers, and the calls it received ("Entry(a|b|...)").
#include <string>
#include <vector>

struct FakeDownLoad {
    int compare = 1;          // CompareFileToDown's answer
    int downloadFailures = 0; // downloads that fail before one succeeds; -1: every one
    int unzipFailures = 0;    // the same for unpacking
    std::vector<std::string> calls;
};

using TFakeDownLoadState = FakeDownLoad* (*)();
