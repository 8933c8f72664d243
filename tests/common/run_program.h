// Running a console program of the system with a given folder as its
// current folder, for the tests that drive the real stitch generators.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sq5test {

// A fresh folder under the system's temporary folder named prefix_XXXXXX;
// empty when it cannot be made.
inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Runs `program` with `arguments` in `folder`; its exit code, or -1 when it
// did not end normally. The child ends with 126 when it cannot enter the
// folder and 127 when the program cannot be started.
inline int RunProgramIn(const std::filesystem::path& folder, const char* program,
                        const std::vector<std::string>& arguments = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<std::string> copies = arguments;
        std::string name = program;
        std::vector<char*> argv;
        argv.push_back(name.data());
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace sq5test
