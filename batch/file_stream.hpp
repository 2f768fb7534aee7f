#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/byte_stream.hpp"

namespace meltredox::batch {

// An open input: a named file or standard input ("-").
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
  ReadBytes reader();

 private:
  int fd_ = 0;
  bool owned_ = false;
  std::string name_;
  std::optional<std::uint64_t> size_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// An open output: a named file, created or truncated, or standard output ("-").
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws std::runtime_error
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_terminal() const;
  WriteBytes writer();
  // Closes a named file and reports a failure the kernel kept until then.
  void close();

 private:
  int fd_ = 1;
  bool owned_ = false;
  std::string name_;
};

}  // namespace meltredox::batch
