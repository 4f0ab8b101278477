// The text a PDF reader finds in a printed document, for tests that read back what the file
// printer drew.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pdftext {

// The text pdftotext finds on the pages of a PDF, laid out as printed; empty when it cannot run.
// It is started with posix_spawn: the child runs on a stack of its own until its program runs,
// where a forked child would run on this process's memory, which the thread sanitizer then
// takes for this process's threads touching it.
inline std::string PdfText(const std::filesystem::path& pdf) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string path = pdf.string();
    std::string program = "pdftotext", layout = "-layout", toStdout = "-";
    char* argv[] = {program.data(), layout.data(), path.data(), toStdout.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "pdftotext", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

}  // namespace pdftext
