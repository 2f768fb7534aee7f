#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tables/byte_stream.hpp"

namespace meltredox::batch {

// Gives each of the standard streams 0, 1 and 2 that is closed a stand-in on /dev/null (not
// writable for standard output, so that writing the table there fails loudly), so that no file
// the program opens later takes their place and receives messages or the table by mistake.
void open_standard_streams();

// An open input: a named file or standard input ("-"). A regular file is read as it was when
// opened: one that has another size or modification time, or gave another number of bytes, when
// its end is reached was written to during the run (truncated, appended to, rewritten), and its
// reader throws std::runtime_error rather than give a table made of two versions.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws std::runtime_error
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& name() const { return name_; }  // for messages
  // The size of a regular file, known in advance; none for a pipe or a terminal.
  std::optional<std::uint64_t> size() const { return size_; }
  // Whether `path` names this very file, so that writing it would destroy the input.
  bool is_same_file(const std::string& path) const;
  // The same for an open descriptor, whatever its open mode (>>, 1<>).
  bool is_same_file(int fd) const;
  tables::ReadBytes reader();

 private:
  int fd_ = 0;
  bool owned_ = false;
  bool regular_ = false;
  std::string name_;
  std::optional<std::uint64_t> size_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::int64_t modified_seconds_ = 0;
  std::int64_t modified_nanoseconds_ = 0;
  std::uint64_t start_offset_ = 0;
  std::uint64_t bytes_read_ = 0;

  void check_unchanged() const;
};

// An open output: standard output ("-"), or a named file. A regular file (or one that does not
// exist yet) is written to a temporary file beside it and renamed into place by `commit`, so
// that a run that fails or is interrupted leaves an earlier file of that name untouched and no
// partial file under it; the temporary file is removed on failure and on every terminating
// signal that can be caught, which then ends the program as it would have. A symbolic link to
// a regular file replaces that file; one that leads nowhere is refused, as is a read-only file
// unless `force`. A device or a pipe is written directly.
class OutputFile {
 public:
  OutputFile(const std::string& path, bool force);  // throws std::runtime_error
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  tables::WriteBytes writer();
  // Closes the file, reports a failure the kernel kept until then, and renames a temporary
  // file into place. A terminating signal after the rename no longer ends the program: the run
  // has succeeded, and its status and the new file say so together.
  void commit();
  // The terminating signal that came after a temporary file was renamed into place, or 0.
  static int signal_after_commit();

 private:
  int fd_ = 1;
  bool owned_ = false;
  std::string name_;
  std::string final_path_;  // for a temporary file
  std::string temporary_path_;
};

}  // namespace meltredox::batch
