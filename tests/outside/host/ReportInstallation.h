#pragma once
// A test installation that runs reports: a server folder whose settings name the built libraries as
// the work-library folder (ROVANCS.so is found there), the report folder below it, and the queue
// manager and browser in the class registry. The company database is made on first use.
#include "doubles/TestInstallation.h"

#include <fstream>
#include <string>

namespace qz::test {

class ReportInstallation : public TestInstallation {
public:
    explicit ReportInstallation(const std::string& workLibraryFolder = QZ_LIB_DIR) {
        std::filesystem::create_directories(Dir() + "/server");
        std::ofstream(Dir() + "/server/CorvaneS.ini") << "[WorkDLLPath]\nLib=" << workLibraryFolder << "/\n";
        std::ofstream(Registry()) << "[HKEY_LOCAL_MACHINE\\Software\\Qz\\Corvane]\nClientPath=" << Dir()
                                  << "/client\nServerPath=" << Dir() << "/server\nProfileType=0\n"
                                  << "[HKEY_CLASSES_ROOT\\TinsleyS.dmTinsley]\nLibrary=TinsleyS.so\n"
                                  << "[HKEY_CLASSES_ROOT\\PraxaWorkCenter.Manager]\nLibrary=PraxaWorkCenter.so\n"
                                  << "[HKEY_CLASSES_ROOT\\MarbeckC.Class1]\nLibrary=MarbeckC.so\n"
                                  << "[HKEY_CLASSES_ROOT\\InternetExplorer.Application]\nLibrary=QzBrowser.so\n";
    }
    std::string ReportFolder() const { return Dir() + "/server/Report/"; }
    std::string CompanyDb() const { return Dir() + "/Data/company.db"; }
};

} // namespace qz::test
