// Helpers shared by the link-encryption tests: hex texts, the host's per-block byte
// reversal, and running the openssl command as an independent peer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crypt_test {

std::vector<uint8_t> fromHex(std::string_view hex);
std::string toHex(const std::vector<uint8_t> &bytes);

// Reverses the bytes inside every block of the given size: the host's DES sees its
// bytes b0..b7 as the standard's b7..b0.
std::vector<uint8_t> reverseEachBlock(std::vector<uint8_t> bytes, size_t blockSize = 8);

// Runs `openssl enc -nopad <args...>` with input on stdin and returns what it wrote;
// fails the current test when the command fails. Input stays small (below a pipe's size).
std::vector<uint8_t> opensslEnc(const std::vector<std::string> &args, const std::vector<uint8_t> &input);

} // namespace crypt_test
