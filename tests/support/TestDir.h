#pragma once
#include <string>
#include <vector>

// A fresh, empty folder for one test, made current while the object lives,
// so modules that write beside the program write into it.
class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;

private:
    std::string m_path;
    std::string m_previous;
};

// The names in a folder that are a save's temporary files ("Player.dat.tmp.x1y2z3") or that
// earlier versions' saves left ("Player.dat.tmp").
std::vector<std::string> TemporaryFilesIn(const std::string& folder);
