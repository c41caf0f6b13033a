// Checks of option values that run while the command line is parsed, before any work: a value
// that fails one is a usage error that names the option and says what it takes.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel::cli {

// A whole number written in digits from `min` to `max`.
CLI::Validator WholeNumber(std::uint64_t min, std::uint64_t max);

// A number of bytes written as digits with an optional K, M, G or T (1024-based, either case),
// such as 512M or 2G, of at least `min` bytes; turned into the plain number of bytes.
CLI::Validator ByteSize(std::uint64_t min);

// One of the words (exact spelling), turned into the number that stands for it.
CLI::Validator OneOfWords(std::vector<std::pair<std::string, int>> words);

// A file name without a folder: not empty, neither "." nor "..", without '\' or '/'.
CLI::Validator PlainFileName();

// A pattern of output file names (job/name_pattern.h) that can name every picture.
CLI::Validator OutputNamePattern();

// A name that ends in .zel, in any letter case: the only name the program lists as an album.
CLI::Validator AlbumFileName();

}  // namespace zel::cli
