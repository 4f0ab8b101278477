// The offline files' text-mode access, written once: the files were made by a text-mode stream, so
// a record's LF reaches the disk as CR LF (a record ending CR LF is one byte longer on disk, ending
// CR CR LF), reading drops one CR before each LF, and a seek to the n-th record counts that byte.
// Linux has no share modes: the files are opened without any.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace offlntext {

// The text lines of a file, without their LF and one CR before it; text after the last LF is a
// line of its own. Lines of any length and bytes are kept as they are. false when the file cannot
// be opened or read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);

// A record's bytes as the text-mode stream writes them: every LF becomes CR LF.
std::string ToDisk(const char* record, size_t length);

// The bytes on disk of one record of `length` bytes that ends CR LF.
inline constexpr size_t DiskLength(size_t length) { return length + 1; }

// path created or truncated and given `bytes`, readable by the user only when ownerOnly; false when
// it cannot be created or written whole.
bool WriteFile(const std::string& path, const std::string& bytes, bool ownerOnly = false);

// `bytes` written to a sibling temporary file that is then renamed over path: path ends at its
// new end, and a failed write leaves path as it was. false when that happened.
bool ReplaceFile(const std::string& path, const std::string& bytes, bool ownerOnly = false);

}  // namespace offlntext
