// Running a console program of the system with a given folder as its
// current folder, for the tests that drive the real stitch generators.
#pragma once

#include <spawn.h>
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
// did not end normally. 126 when the folder cannot be entered and 127 when
// the program cannot be started. The child is spawned without copying the
// test program's memory map (posix_spawn, not fork): under the sanitizers
// that copy, and the copy-on-write faults after it, cost as much as the
// generator's own run.
inline int RunProgramIn(const std::filesystem::path& folder, const char* program,
                        const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> copies = arguments;
    std::string name = program;
    std::vector<char*> argv;
    argv.push_back(name.data());
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t child = -1;
    int failed = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (failed == 0) failed = ::posix_spawn(&child, program, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::error_code ec;
        return std::filesystem::is_directory(folder, ec) ? 127 : 126;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace sq5test
