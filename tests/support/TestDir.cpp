/*
 * Gives a test an emptied folder under MV_TEST_TMP, or under the system's temporary folder, and
 * makes it the working folder until destruction. File names passed to the members resolve inside
 * it.
 */
#include "tests/support/TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TestDir::TestDir() {
    const char* base = std::getenv("MV_TEST_TMP");
    fs::path root = base ? fs::path(base) : fs::temp_directory_path() / "mervane-tests";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : "unnamed";
    // A parameterised test's name holds slashes; "Sizes/Grid.Fits/0" becomes the single folder
    // "Sizes_Grid.Fits_0".
    for (char& c : leaf)
        if (c == '/') c = '_';
    fs::path dir = root / leaf;
    // The destructor leaves the folder on disk, so an earlier run's files may still be here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    m_path = dir.string();
    m_previous = fs::current_path().string();
    fs::current_path(dir);
}

TestDir::~TestDir() {
    std::error_code ec;
    // The error_code form keeps a failure from throwing out of the destructor.
    fs::current_path(m_previous, ec);
}

std::string TestDir::read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TestDir::write(const std::string& name, const std::string& bytes) const {
    fs::path p = file(name);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool TestDir::exists(const std::string& name) const { return fs::exists(file(name)); }

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing folder gives an empty list instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}
